// The candidate strip: a small grey title line (the text being composed) over
// a sideways scrolling row of word buttons, at most 16. The strip keeps no
// words: it asks its data source for them and tells its delegate the index
// of a tapped word. The tools "⌨" and "☸" are drawn as images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace tavrini::keyboard {

class VelWordPicker;

class VelWordPickerDataSource {
 public:
  virtual ~VelWordPickerDataSource() = default;
  virtual std::size_t numberOfWordsInWordPicker(VelWordPicker& picker) = 0;
  virtual std::string wordPickerWordAtIndex(VelWordPicker& picker, std::size_t index) = 0;
};

class VelWordPickerDelegate {
 public:
  virtual ~VelWordPickerDelegate() = default;
  virtual void wordPickerDidSelectWordAtIndex(VelWordPicker&, std::int64_t) {}
};

// The row under the title: a touch on a button reaches it at once, and a
// drag that starts on a button scrolls the row and cancels the button.
class ScrollViewWithButtons : public ui::ScrollView {
 public:
  explicit ScrollViewWithButtons(const ui::Rect& frame = {});
  bool touchesShouldCancelInContentView(ui::View* view) const;
};

// Moves `view` to x, keeping its y and size.
void setOriginX(double x, ui::View& view);

class VelWordPicker : public ui::View {
 public:
  static constexpr double kTitleHeight = 11.5;
  static constexpr double kFirstButtonX = 3;
  static constexpr double kButtonGap = 3;
  static constexpr double kTitlePadding = 8;
  static constexpr double kMinimumButtonWidth = 28;
  static constexpr double kToolButtonWidth = 52;
  static constexpr std::size_t kMaximumWords = 16;

  explicit VelWordPicker(const ui::Rect& frame);

  // Lays out and draws, off screen, a button of the most common characters
  // as the strip makes its buttons: the first words a strip shows would
  // otherwise wait for the font to be opened and shaped (tens of milliseconds).
  static void warmUpText();

  // Not owned.
  VelWordPickerDataSource* dataSource = nullptr;
  VelWordPickerDelegate* delegate = nullptr;
  bool areWordsLoaded() const { return wordsLoaded_; }

  void drawRect(ui::Graphics& graphics, const ui::Rect& dirty) override;
  void layoutSubviews() override;
  // Builds the row anew from the data source, for a list that changed: it
  // shows from its first word, wherever the row was scrolled before. Only
  // the first draw's load and a new frame keep the offset.
  void reload();
  void setLabelTitle(const std::string& title);
  // Marks and unmarks the button of a word; an index without a button is ignored.
  void selectWordAtIndex(std::size_t index);
  void deselectWordAtIndex(std::size_t index);

  ui::Label& label() { return *label_; }
  ScrollViewWithButtons& scrollView() { return *scrollView_; }
  const std::vector<std::shared_ptr<ui::Button>>& wordsButtons() const { return wordsButtons_; }

  void loadWords();
  // Lays out the buttons and returns the content width.
  double loadPageWords(std::int32_t page);
  virtual std::shared_ptr<ui::Button> wordButtonWithWord(const std::string& word);
  void adjustButton(ui::Button& button, const std::string& word);
  void wordButtonTapped(ui::Button& button);

 private:
  std::shared_ptr<ui::Label> label_;
  std::shared_ptr<ScrollViewWithButtons> scrollView_;
  std::vector<std::shared_ptr<ui::Button>> wordsButtons_;
  bool wordsLoaded_ = false;
  std::mutex loadLock_;
};

}  // namespace tavrini::keyboard
