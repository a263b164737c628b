// The keyboard's only way into the host application's text: insert at the
// cursor, delete the user-perceived character before it.
#pragma once

#include <string>

namespace tavrini::host {

class TextDocumentProxy {
 public:
  virtual ~TextDocumentProxy() = default;
  // Inserts UTF-8 `text` at the cursor.
  virtual void insertText(const std::string& text) = 0;
  // Deletes the user-perceived character before the cursor (an emoji with
  // its modifiers, a letter with its marks); nothing when there is none.
  virtual void deleteBackward() = 0;
  virtual bool hasText() const = 0;
  // The text before the cursor.
  virtual std::string documentContextBeforeInput() const = 0;
};

// A text held in memory with the cursor at its end: the simulated host's
// text field.
class TextBuffer : public TextDocumentProxy {
 public:
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  bool hasText() const override { return !text_.empty(); }
  std::string documentContextBeforeInput() const override { return text_; }

  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }

 private:
  std::string text_;
};

}  // namespace tavrini::host
