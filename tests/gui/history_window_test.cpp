// The window keeps the Health page's reading of each refresh in the
// history of the selected disk, and its History tab shows it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabWidget>
#include <QTreeWidget>

#include "app/main_dialog.h"
#include "app/page_table.h"
#include "jobs/history_store.h"
#include "pages/history_page.h"
#include "tests/gui/recorded_sata_window.h"

namespace kvx {
namespace {

class HistoryWindowTest : public test::RecordedSataWindowTest {
 protected:
  HistoryWindowTest() : RecordedSataWindowTest(true) {}
};

TEST_F(HistoryWindowTest, EachRefreshKeepsTheHealthReadingOfTheSelectedDisk) {
  CMainDialog window(system_, "");
  ASSERT_TRUE(window.Initialize());
  const DriveIdentity drive = IdentityOf(window.diskTable().records[0]);
  EXPECT_EQ(drive.kind, DriveKeyKind::kModelSerial);
  // The History tab in front: a hidden tab reads the history only when shown.
  window.show();
  window.sheet()->setCurrentIndex(kPageHistory);
  QApplication::processEvents();
  window.Refresh();

  std::string error;
  const auto store = HistoryStore::OpenDefault(error);
  ASSERT_TRUE(store) << error;
  const DriveHistory history = store->Load(drive);
  ASSERT_EQ(history.readings.size(), 1u);
  const QJsonObject health = PageTable()[kPageHealth].jsonReport(*window.page(kPageHealth));
  const QJsonValue celsius = health.value("temperature_celsius");
  EXPECT_EQ(history.readings[0].temperatureCelsius,
            celsius.isNull() ? std::optional<int>() : std::optional<int>(celsius.toInt()));
  const QJsonArray attributes = health.value("attributes").toArray();
  ASSERT_FALSE(attributes.isEmpty());
  EXPECT_EQ(history.readings[0].values.size(), static_cast<size_t>(attributes.size()));
  EXPECT_EQ(history.readings[0].values.at(attributes[0].toObject().value("id").toInt()),
            attributes[0].toObject().value("raw").toInteger());
  // The History tab, refreshed after the Health page, has the reading.
  const auto* page = static_cast<CHistory*>(window.page(kPageHistory));
  EXPECT_EQ(page->history().readings.size(), 1u);
}

}  // namespace
}  // namespace kvx
