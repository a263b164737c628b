// The About screen: its table, its row and its toolbar.
#include "app/ViewController.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toolbar.h"

namespace tavrini::app {

namespace {

const ui::Color kProductNameColor = ui::Color::rgb255(6, 112, 222);

// The view tagged `tag` in `content`, made by `make` and added the first time.
template <typename V, typename Make>
V& cellView(ui::View& content, int tag, Make make) {
  // A reused cell already holds its views under these tags, so they are found and reused. A tagged
  // view of another type fails the cast, and a second view is added.
  if (auto* found = dynamic_cast<V*>(content.viewWithTag(tag))) return *found;
  std::shared_ptr<V> view = make();
  // The tag is set before adding, so the next dequeue of this cell finds the view.
  view->setTag(tag);
  content.addSubview(view);
  return *view;
}

}  // namespace

ViewController::ViewController() = default;
ViewController::~ViewController() {
  // This clears the table's delegate and data source, which setupViews pointed at this controller,
  // so a table still held elsewhere no longer calls into it.
  if (tableView_) {
    tableView_->setDataSource(nullptr);
    tableView_->setDelegate(nullptr);
  }
}

void ViewController::setTableView(std::shared_ptr<ui::DataTableView> tableView) {
  tableView_ = std::move(tableView);
}

void ViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // setupViews and setupBottomItem both size from view().frame(), so they run only once the view
  // has loaded.
  setTitle(kTitle);
  setupViews();
  setupBottomItem();
}

void ViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
}

void ViewController::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
}

void ViewController::didReceiveMemoryWarning() {
  ui::ViewController::didReceiveMemoryWarning();
}

void ViewController::setupViews() {
  ui::Rect frame = view().frame();
  // The table stops kToolbarHeight short of the bottom; for a 568-high view it is 518 high, and
  // the toolbar fills 518 to 568.
  auto table = std::make_shared<ui::DataTableView>(
      ui::Rect{frame.x(), frame.y(), frame.width(), frame.height() - kToolbarHeight});
  setTableView(table);
  table->setDelegate(this);
  table->setDataSource(this);
  table->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
  // Registering the identifier lets dequeueReusableCell in cellForRowAtIndexPath always return a
  // cell for kCellIdentifier.
  table->registerClass<ui::TableViewCell>(kCellIdentifier);
  view().addSubview(table);
}

void ViewController::setupBottomItem() {
  ui::Size size = view().frame().size;
  auto toolbar =
      std::make_shared<ui::Toolbar>(ui::Rect{0, size.height - kToolbarHeight, size.width, kToolbarHeight});
  toolbar->setBackgroundColor(ui::Color::whiteColor());
  // With interaction off, the rights notice is display only.
  toolbar->setUserInteractionEnabled(false);
  ui::BarButtonItem item;
  item.title = kRightsNotice;
  item.style = ui::BarButtonItemStyle::Plain;
  item.target = this;
  item.tintColor = ui::Color::gray();
  toolbar->setItems({item}, true);
  view().addSubview(toolbar);
}

int ViewController::numberOfRowsInSection(ui::DataTableView&, int) {
  // Every section gets one row.
  return 1;
}

std::shared_ptr<ui::TableViewCell> ViewController::cellForRowAtIndexPath(ui::DataTableView& tableView,
                                                                         ui::IndexPath indexPath) {
  auto cell = tableView.dequeueReusableCell(kCellIdentifier, indexPath);
  cell->setBackgroundColor(ui::Color::whiteColor());
  ui::View& content = cell->contentView();
  // Positions come from the table's size, not the cell's, so the row's views are centred in the
  // table. For a 320 by 518 table: logo (115, 119, 90, 90), name y 209, version y 239.
  ui::Size size = tableView_->frame().size;
  const double w = size.width, h = size.height;

  auto& logo = cellView<ui::ImageView>(
      content, kLogoTag, [] { return std::make_shared<ui::ImageView>(ui::Image::named(kLogoImage)); });
  // Frames are set on every call, including on reused views.
  logo.setFrame({w / 2 - 45, h / 2 - 140, 90, 90});

  auto& name = cellView<ui::Label>(content, kNameTag, [] {
    auto label = std::make_shared<ui::Label>();
    label->setText(kProductName);
    label->setFont(ui::Font::systemFont(24));
    label->setTextColor(kProductNameColor);
    label->setTextAlignment(ui::TextAlignment::Center);
    return label;
  });
  name.setFrame({0, h / 2 - 50, w, 30});

  auto& version = cellView<ui::Label>(content, kVersionTag, [] {
    auto label = std::make_shared<ui::Label>();
    label->setText(kVersionLine);
    label->setFont(ui::Font::systemFont(16));
    label->setTextColor(ui::Color::gray());
    label->setTextAlignment(ui::TextAlignment::Center);
    return label;
  });
  // The version line sits just below the name's 30-high frame.
  version.setFrame({0, name.frame().y() + 30, w, 30});
  return cell;
}

}  // namespace tavrini::app
