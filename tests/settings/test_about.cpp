// The About page, the open-source notices dialog and the update dialog, offscreen: texts, links,
// the four states of the update check against a local server, and their buttons.

#include "core/build_info.h"
#include "settings/about.h"
#include "settings/check_update_dialog.h"
#include "settings/open_source_notices_dialog.h"
#include "settings/widgets/animated_size_box.h"
#include "settings/widgets/progress_ring.h"
#include "settings/widgets/setting_tile.h"
#include "theme.h"

#include "fake_timer_source.h"
#include "fake_url_opener.h"
#include "local_http_server.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(LocalHttpServer::Reply)
Q_DECLARE_METATYPE(UpdateState)

namespace {

// Saves a picture of `widget` when TAPPORA_SCREENSHOT_DIR names a folder (to look at by eye).
void keepScreenshot(QWidget* widget, const QString& name) {
  const QString dir = qEnvironmentVariable("TAPPORA_SCREENSHOT_DIR");
  if (!dir.isEmpty()) widget->grab().save(QDir(dir).filePath(name + ".png"));
}

// The value of the row named `row`: the text in it that the mouse can select.
QLabel* valueOf(QWidget* page, const QString& row) {
  for (QWidget* w : page->findChildren<QWidget*>())
    if (w->accessibleName() == row && !qobject_cast<QLabel*>(w))
      for (QLabel* label : w->findChildren<QLabel*>())
        if (label->textInteractionFlags() & Qt::TextSelectableByMouse) return label;
  return nullptr;
}

QStringList visibleTexts(QWidget* root) {
  QStringList texts;
  for (QLabel* label : root->findChildren<QLabel*>())
    if (label->isVisibleTo(root->window()) && !label->text().isEmpty()) texts << label->text();
  return texts;
}

QStringList visibleButtons(ModalDialog* dialog) {
  QStringList labels;
  for (DialogButton* button : dialog->buttons())
    if (button->isVisibleTo(dialog)) labels << button->label();
  return labels;
}

DialogButton* button(ModalDialog* dialog, const QString& label) {
  for (DialogButton* b : dialog->buttons())
    if (b->label() == label) return b;
  return nullptr;
}

QByteArray feed(const char* version, int build) {
  return QByteArray(R"([{"version":")") + version + R"(","buildNumber":)" + QByteArray::number(build) +
         R"(,"updated":"2024-05-01","changelog":"Notes"}])";
}

}  // namespace

class TestAbout : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void showsTheRowsWithSelectableValues();
  void opensEachLinkWithTheSystemHandler_data();
  void opensEachLinkWithTheSystemHandler();
  void licensesOpenTheNotices();
  void noticesListEveryComponentWithItsLicence();
  void aTapOutsideClosesTheNotices();
  void updateDialogShowsEachState_data();
  void updateDialogShowsEachState();
  void openInBrowserKeepsTheDialogOpen();
  void closingWhileCheckingCancelsTheRequest();
  void contentSizeChangesAreAnimated();

 private:
  AboutPage* makePage() {
    auto* page = new AboutPage({urls_, "1.4.0", "12", TAPPORA_TEST_APP_DIR "/assets/images/logo.png"}, window_.get());
    page->resize(window_->size());
    return page;
  }

  std::unique_ptr<QWidget> window_;
  std::unique_ptr<Observable<ATheme>> themeSignal_;
  std::unique_ptr<AThemeProvider> provider_;
  FakeUrlOpener urls_;
  FakeTimerSource timers_;
};

void TestAbout::init() {
  window_ = std::make_unique<QWidget>();
  window_->resize(700, 670);
  themeSignal_ = std::make_unique<Observable<ATheme>>(ATheme::dark());
  provider_ = std::make_unique<AThemeProvider>(window_.get(), *themeSignal_);
  provider_->setAnimated(false);
  urls_.opened.clear();
}

void TestAbout::cleanup() {
  provider_.reset();
  window_.reset();
}

void TestAbout::showsTheRowsWithSelectableValues() {
  AboutPage* page = makePage();
  window_->show();
  const BuildInfo& info = buildInfo();
  const std::pair<const char*, QString> rows[] = {{"Our Website", info.websiteUrl},
                                                  {"Support email", info.supportEmail},
                                                  {"Twitter/X account", info.socialHandle},
                                                  {"Version", "1.4.0 (12)"}};
  for (const auto& [row, value] : rows) {
    QLabel* label = valueOf(page, row);
    QVERIFY2(label, row);
    QVERIFY2(label->isVisible(), row);
    QCOMPARE(label->text().contains(value.toHtmlEscaped()), true);
    QVERIFY2(label->textInteractionFlags() & Qt::TextSelectableByMouse, row);
  }
  const QStringList texts = visibleTexts(page);
  for (const QString text : {"About", "Our Website", "Support email", "Twitter/X account", "Version", "Licenses",
                              "OSS licenses for 3rd party libraries used.", info.legalNotice})
    QVERIFY2(texts.contains(text), qPrintable(text));
  keepScreenshot(window_.get(), "about-page-dark");
  themeSignal_->set(ATheme::light(), true);
  keepScreenshot(window_.get(), "about-page-light");
}

void TestAbout::opensEachLinkWithTheSystemHandler_data() {
  QTest::addColumn<QString>("row");
  QTest::addColumn<QUrl>("target");
  const BuildInfo& info = buildInfo();
  QTest::newRow("web site") << "Our Website" << QUrl(info.websiteUrl);
  QTest::newRow("support e-mail") << "Support email" << QUrl(QString("mailto:") + info.supportEmail);
  QTest::newRow("social account") << "Twitter/X account" << QUrl(info.socialUrl);
}

void TestAbout::opensEachLinkWithTheSystemHandler() {
  QFETCH(QString, row);
  QFETCH(QUrl, target);
  AboutPage* page = makePage();
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  QLabel* label = valueOf(page, row);
  QVERIFY(label);
  // A click on the link text: the label is exactly as wide as its text.
  QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
  QCOMPARE(urls_.opened, QList<QUrl>{target});
  // From the keyboard the row is the link, one Tab stop (the text is none): Enter opens it.
  QWidget* link = label->parentWidget();
  QVERIFY(link->focusPolicy() & Qt::TabFocus);
  QVERIFY(!(label->focusPolicy() & Qt::TabFocus));
  link->setFocus(Qt::TabFocusReason);
  QTest::keyClick(link, Qt::Key_Return);
  QCOMPARE(urls_.opened, (QList<QUrl>{target, target}));
}

void TestAbout::licensesOpenTheNotices() {
  AboutPage* page = makePage();
  window_->show();
  SettingTile* licenses = nullptr;
  for (SettingTile* tile : page->findChildren<SettingTile*>())
    if (tile->title() == "Licenses") licenses = tile;
  QVERIFY(licenses);
  QVERIFY(!window_->findChild<OpenSourceNoticesDialog*>());
  QTest::mouseClick(licenses, Qt::LeftButton, {}, QPoint(20, licenses->height() / 2));
  auto* dialog = window_->findChild<OpenSourceNoticesDialog*>();
  QVERIFY(dialog);
  QVERIFY(dialog->isVisible());
  const QStringList texts = visibleTexts(dialog);
  QVERIFY(texts.contains("Tappora"));
  QVERIFY(texts.contains("1.4.0 (12)"));
  QVERIFY(texts.contains(buildInfo().legalNotice));
  auto* logo = dialog->findChild<QLabel*>("logo");
  QVERIFY(logo);
  QCOMPARE(logo->size(), QSize(64, 64));
  QVERIFY(!logo->pixmap().isNull());
  keepScreenshot(window_.get(), "notices-list");
}

void TestAbout::noticesListEveryComponentWithItsLicence() {
  auto* dialog = new OpenSourceNoticesDialog(window_.get(), "1.4.0 (12)", TAPPORA_TEST_APP_DIR "/assets/images/logo.png");
  window_->show();
  dialog->open();
  QVERIFY(dialog->notices().size() >= 15);
  for (int i = 0; i < int(dialog->notices().size()); ++i) {
    const OpenSourceNotice& notice = dialog->notices()[i];
    // Each component is a row of the list, named after it; choosing it shows its licence texts.
    QWidget* row = nullptr;
    for (QWidget* w : dialog->findChildren<QWidget*>())
      if (w->accessibleName() == notice.name && w->isVisibleTo(dialog)) row = w;
    QVERIFY2(row, qPrintable(notice.name));
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    QCOMPARE(dialog->shownNotice(), i);
    QVERIFY2(!dialog->shownText().trimmed().isEmpty(), qPrintable(notice.name));
    QCOMPARE(dialog->shownText(), notice.text);
    if (notice.name == "SQLite") keepScreenshot(window_.get(), "notices-licence");
    dialog->showNotice(-1);
  }
}

void TestAbout::aTapOutsideClosesTheNotices() {
  auto* dialog = new OpenSourceNoticesDialog(window_.get(), "1.4.0 (12)", TAPPORA_TEST_APP_DIR "/assets/images/logo.png");
  window_->show();
  dialog->open();
  QSignalSpy closed(dialog, &ModalDialog::closed);
  QTest::mouseClick(dialog->card(), Qt::LeftButton, {}, QPoint(10, 10));  // inside: stays
  QCOMPARE(closed.count(), 0);
  QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));  // outside the card
  QCOMPARE(closed.count(), 1);
}

void TestAbout::updateDialogShowsEachState_data() {
  QTest::addColumn<LocalHttpServer::Reply>("reply");
  QTest::addColumn<UpdateState>("state");
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<QColor>("headlineColor");  // invalid: no coloured headline
  QTest::addColumn<QStringList>("buttons");
  using S = LocalHttpServer;
  QTest::newRow("checking") << S::neverAnswer() << UpdateState::checking << QStringList{} << QColor()
                            << QStringList{"Cancel"};
  QTest::newRow("failed") << S::answer(404, R"({"message":"Not Found"})") << UpdateState::failed
                          << QStringList{"Error getting latest version", "Please try again later"} << QColor()
                          << QStringList{"Cancel"};
  QTest::newRow("update available")
      << S::answer(200, feed("1.5.0", 1)) << UpdateState::updateAvailable
      << QStringList{"A new version of Tappora is available", "Current version: 1.4.0+12", "Latest version: 1.5.0"}
      << QColor::fromRgba(0xFFF44336) << QStringList{"Cancel", "Open in Browser"};
  QTest::newRow("up to date") << S::answer(200, feed("1.4.0", 12)) << UpdateState::upToDate
                              << QStringList{"You are using the latest version", "Current version: 1.4.0+12"}
                              << QColor::fromRgba(0xFF4CAF50) << QStringList{"Ok"};
}

void TestAbout::updateDialogShowsEachState() {
  QFETCH(LocalHttpServer::Reply, reply);
  QFETCH(UpdateState, state);
  QFETCH(QStringList, lines);
  QFETCH(QColor, headlineColor);
  QFETCH(QStringList, buttons);

  LocalHttpServer server(reply);
  window_->show();
  auto* dialog = CheckUpdateDialog::openOver(
      window_.get(), {urls_, timers_, {server.baseUrl(), QUrl("https://github.com"), "o", "r"}, "1.4.0", "12"});
  QSignalSpy closed(dialog, &ModalDialog::closed);
  QCOMPARE(dialog->titleLabel()->text(), QString("Check for Updates"));
  if (state == UpdateState::checking)
    QVERIFY(QTest::qWaitFor([&] { return !server.requestHeads().isEmpty(); }, 20000));
  else
    QVERIFY(QTest::qWaitFor([&] { return dialog->state() == state; }, 20000));
  QCOMPARE(dialog->state(), state);
  QVERIFY(QTest::qWaitFor([&] { return dialog->contentBox()->animation().state() == QAbstractAnimation::Stopped; }));

  auto* ring = dialog->findChild<ProgressRing*>();
  QCOMPARE(ring != nullptr && ring->isVisible(), state == UpdateState::checking);
  if (ring) QVERIFY(ring->isSpinning());
  QCOMPARE(visibleTexts(dialog->contentBox()), lines);
  if (headlineColor.isValid()) {
    auto* headline = dialog->contentBox()->findChildren<QLabel*>().first();
    QCOMPARE(headline->palette().color(QPalette::WindowText), headlineColor);
    QCOMPARE(headline->font().weight(), QFont::DemiBold);
  }
  QCOMPARE(visibleButtons(dialog), buttons);
  keepScreenshot(window_.get(), QString("update-") + QTest::currentDataTag());

  // "Cancel" or "Ok" closes the dialog.
  DialogButton* close = button(dialog, buttons.first());
  QTest::mouseClick(close, Qt::LeftButton);
  QCOMPARE(closed.count(), 1);
}

void TestAbout::openInBrowserKeepsTheDialogOpen() {
  LocalHttpServer server(LocalHttpServer::answer(200, feed("2.0.0", 1)));
  window_->show();
  const ReleaseRepository repository{server.baseUrl(), QUrl("https://github.com"), "o", "r"};
  auto* dialog = CheckUpdateDialog::openOver(window_.get(), {urls_, timers_, repository, "1.4.0", "12"});
  QSignalSpy closed(dialog, &ModalDialog::closed);
  QVERIFY(QTest::qWaitFor([&] { return dialog->state() == UpdateState::updateAvailable; }, 20000));
  QTest::mouseClick(button(dialog, "Open in Browser"), Qt::LeftButton);
  QCOMPARE(urls_.opened, QList<QUrl>{QUrl("https://github.com/o/r/releases/latest")});
  QCOMPARE(closed.count(), 0);
  QVERIFY(dialog->isVisible());
}

void TestAbout::closingWhileCheckingCancelsTheRequest() {
  LocalHttpServer server(LocalHttpServer::neverAnswer());
  window_->show();
  auto* dialog = CheckUpdateDialog::openOver(
      window_.get(), {urls_, timers_, {server.baseUrl(), QUrl("https://github.com"), "o", "r"}, "1.4.0", "12"});
  QVERIFY(QTest::qWaitFor([&] { return !server.requestHeads().isEmpty(); }, 20000));
  auto* connection = server.findChild<QTcpSocket*>();
  QVERIFY(connection);
  QSignalSpy disconnected(connection, &QTcpSocket::disconnected);
  QTest::mouseClick(button(dialog, "Cancel"), Qt::LeftButton);
  QVERIFY(disconnected.wait(10000));
  QCOMPARE(timers_.pendingCount(), 0);  // the time-out went with the request
}

void TestAbout::contentSizeChangesAreAnimated() {
  LocalHttpServer server(LocalHttpServer::answer(200, feed("2.0.0", 1)));
  window_->show();
  auto* dialog = CheckUpdateDialog::openOver(
      window_.get(), {urls_, timers_, {server.baseUrl(), QUrl("https://github.com"), "o", "r"}, "1.4.0", "12"});
  AnimatedSizeBox* box = dialog->contentBox();
  const QSize checking = box->sizeHint();
  QSignalSpy steps(&box->animation(), &QVariantAnimation::valueChanged);
  QVERIFY(QTest::qWaitFor([&] { return dialog->state() == UpdateState::updateAvailable; }, 20000));
  QCOMPARE(box->animation().duration(), 200);
  QCOMPARE(box->animation().startValue().toSize(), checking);
  QCOMPARE(box->animation().endValue().toSize(), box->targetSize());
  QVERIFY(box->targetSize() != checking);
  QVERIFY(QTest::qWaitFor([&] { return box->animation().state() == QAbstractAnimation::Stopped; }));
  QVERIFY(steps.count() >= 2);  // passed through sizes between the two
  QCOMPARE(box->sizeHint(), box->targetSize());
  QCOMPARE(box->height(), box->targetSize().height());
  // The card follows the content: it is centred again at its new size.
  const QRect card = dialog->card()->geometry();
  QVERIFY(qAbs(card.center().y() - dialog->height() / 2) <= 1);
  QVERIFY(card.contains(box->mapTo(dialog, box->rect().bottomRight())));
}

QTEST_MAIN(TestAbout)
#include "test_about.moc"
