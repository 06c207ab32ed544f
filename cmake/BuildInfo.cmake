# The product's build settings: its addresses, the release repository that the update check reads,
# and the version and build number. Each is a cache variable, so a packager sets it with -D.
# They reach the code through one generated source (build_info.cpp), so a new build number
# recompiles that file only.

set(TAPPORA_WEBSITE_URL "https://tappora.app" CACHE STRING "The product's web site (About page)")
set(TAPPORA_SUPPORT_EMAIL "support@tappora.app" CACHE STRING "The support e-mail address (About page)")
set(TAPPORA_SOCIAL_HANDLE "@tappora_app" CACHE STRING "The social account's handle (About page)")
set(TAPPORA_SOCIAL_URL "https://x.com/tappora_app" CACHE STRING "The social account's page (About page)")
set(TAPPORA_RELEASE_OWNER "tappora" CACHE STRING "Owner of the release repository on GitHub")
set(TAPPORA_RELEASE_REPO "tappora" CACHE STRING "Name of the release repository on GitHub")
set(TAPPORA_GITHUB_API_URL "https://api.github.com" CACHE STRING "Base address of the GitHub REST API")
set(TAPPORA_GITHUB_WEB_URL "https://github.com" CACHE STRING "Base address of GitHub's web pages")
set(TAPPORA_LEGAL_NOTICE "Copyright © 2026 The Tappora developers" CACHE STRING
    "The legal notice line of the About page and the open-source notices")
set(TAPPORA_BUILD_NUMBER "" CACHE STRING
    "Build number (decimal digits); empty: the number of commits in the source checkout")

foreach(address TAPPORA_WEBSITE_URL TAPPORA_SOCIAL_URL TAPPORA_GITHUB_API_URL TAPPORA_GITHUB_WEB_URL)
  if(NOT ${address} MATCHES "^https://[^/?#]+(/[^?#]*)?$")
    message(FATAL_ERROR "${address} must be an https:// address without query or fragment, not \"${${address}}\"")
  endif()
endforeach()
foreach(name TAPPORA_RELEASE_OWNER TAPPORA_RELEASE_REPO)
  if(NOT ${name} MATCHES "^[A-Za-z0-9._-]+$")
    message(FATAL_ERROR "${name} may hold only letters, digits, '.', '_' and '-', not \"${${name}}\"")
  endif()
endforeach()
if(NOT TAPPORA_SUPPORT_EMAIL MATCHES "^[^@ \t<>\"]+@[^@ \t<>\"/?]+$")
  message(FATAL_ERROR "TAPPORA_SUPPORT_EMAIL is not an e-mail address: \"${TAPPORA_SUPPORT_EMAIL}\"")
endif()

# The build number grows with every commit: the commit count of the checkout, read at configure
# time (scripts/build.sh configures on every build). Outside a git checkout it is 0.
if(TAPPORA_BUILD_NUMBER STREQUAL "")
  set(tappora_build_number 0)
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                    OUTPUT_VARIABLE commit_count OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE git_result ERROR_QUIET)
    if(git_result EQUAL 0 AND commit_count MATCHES "^[0-9]+$")
      set(tappora_build_number ${commit_count})
    endif()
  endif()
else()
  set(tappora_build_number ${TAPPORA_BUILD_NUMBER})
endif()
if(NOT tappora_build_number MATCHES "^[0-9]+$")
  message(FATAL_ERROR "TAPPORA_BUILD_NUMBER must be decimal digits, not \"${tappora_build_number}\"")
endif()

# C++ string literals of the settings, escaped for a raw-free "..." literal.
function(tappora_cxx_literal out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()
set(TAPPORA_BUILD_VERSION ${PROJECT_VERSION})
set(TAPPORA_BUILD_NUMBER_VALUE ${tappora_build_number})
foreach(setting BUILD_VERSION BUILD_NUMBER_VALUE WEBSITE_URL SUPPORT_EMAIL SOCIAL_HANDLE SOCIAL_URL
                RELEASE_OWNER RELEASE_REPO GITHUB_API_URL GITHUB_WEB_URL LEGAL_NOTICE)
  tappora_cxx_literal(TAPPORA_LITERAL_${setting} "${TAPPORA_${setting}}")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_info.cpp.in ${CMAKE_BINARY_DIR}/generated/build_info.cpp @ONLY)
