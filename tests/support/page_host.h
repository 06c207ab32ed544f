#pragma once
// A settings page alone in a themed root window, shown and active, with the theme's cross-fade
// off: what every page test builds. A fixture that owns what its page uses (a store, the settings
// record) builds the page once those exist and calls destroyPage() in its destructor, so that the
// page goes before them.
//
//   struct CursorFixture : PageHost<CursorPage> {
//     Observable<CacheState> cacheState{CacheState()};
//     FakeSettingsStore store{cacheState};
//     CursorFixture() { build([&](QWidget* root) { return new CursorPage({store, cacheState, true}, root); }); }
//     ~CursorFixture() { destroyPage(); }
//   };

#include "theme.h"

#include <QTest>
#include <QWidget>

template <typename Page>
struct PageHost {
  Observable<ATheme> themeSignal;
  QWidget root;
  Page* page = nullptr;

  explicit PageHost(const ATheme& theme = ATheme::light(), QSize size = {480, 900}) : themeSignal(theme) {
    root.resize(size);
    (new AThemeProvider(&root, themeSignal))->setAnimated(false);
  }
  PageHost(const PageHost&) = delete;
  PageHost& operator=(const PageHost&) = delete;

  // Builds the page with `make(root)`, in place of one built before, and shows it.
  template <typename Make>
  void build(Make make) {
    destroyPage();
    page = make(&root);
    page->setGeometry(root.rect());
    root.show();
    root.activateWindow();
    if (!QTest::qWaitForWindowActive(&root)) qWarning("the page did not become active");
  }
  template <typename T>
  T* control(const QString& name) const {
    return page->template findChild<T*>(name);
  }

 protected:
  void destroyPage() {
    delete page;
    page = nullptr;
  }
};
