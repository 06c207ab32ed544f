#pragma once
// The licence texts of the third-party components that Tappora links or ships, gathered from the
// installed packages when the program was built.

#include <QString>

#include <vector>

struct OpenSourceNotice {
  QString name;     // "Qt", "SQLite", "Inter", ...
  QString version;  // of the package it was built with
  QString source;   // where the text comes from: "Debian: libsqlite3-0", "npm: @fluentui/react-icons"
  QString text;     // the licence texts, in full
};

// In the order of the build's list of components.
std::vector<OpenSourceNotice> openSourceNotices();
