// The container app's only screen, "关于": a table whose one row shows the
// logo, the product name and the version line stacked in the middle of the
// table, and a toolbar along the bottom with the rights notice in gray.
// Nothing on it reacts: no setting is read, no selection is handled.
//
// The frames are worked out once, from the view's size when it loads and the
// table's size when the row is asked for; nothing follows a later change of
// size.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/DataTableView.h"
#include "platform/ui/ViewController.h"

namespace tavrini::app {

class ViewController : public ui::ViewController,
                       public ui::TableViewDataSource,
                       public ui::TableViewDelegate {
 public:
  static constexpr const char* kTitle = "关于";
  static constexpr const char* kCellIdentifier = "cell";
  static constexpr const char* kLogoImage = "app_logo.png";
  static constexpr const char* kProductName = "岚木输入法";
  static constexpr const char* kVersionLine = "V1.0 Beta for ios8";
  static constexpr const char* kRightsNotice = "© 2015 岚木输入法 版权所有";
  static constexpr double kToolbarHeight = 50;
  // Tags of the row's three views, so that a reused cell keeps one set.
  enum CellViewTag { kLogoTag = 901, kNameTag = 902, kVersionTag = 903 };

  ViewController();
  ~ViewController() override;

  // Empty until setupViews, then the screen's table for its whole life.
  const std::shared_ptr<ui::DataTableView>& tableView() const { return tableView_; }
  void setTableView(std::shared_ptr<ui::DataTableView> tableView);

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  virtual void setupViews();
  virtual void setupBottomItem();
  void didReceiveMemoryWarning() override;

  int numberOfRowsInSection(ui::DataTableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::DataTableView& tableView,
                                                           ui::IndexPath indexPath) override;

 private:
  std::shared_ptr<ui::DataTableView> tableView_;
};

}  // namespace tavrini::app
