#pragma once
// What the build says about the product: version, build number, addresses and the release
// repository. Set as CMake cache variables (cmake/BuildInfo.cmake), generated into one source.

struct BuildInfo {
  const char* version;      // the project version, "0.1.0"
  const char* buildNumber;  // decimal digits
  const char* websiteUrl;
  const char* supportEmail;
  const char* socialHandle;
  const char* socialUrl;
  const char* releaseOwner;  // the release repository on GitHub
  const char* releaseRepo;
  const char* githubApiUrl;  // https, checked when the build is configured
  const char* githubWebUrl;
  const char* legalNotice;
};

const BuildInfo& buildInfo();
