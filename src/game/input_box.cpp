/*
 * Runs the text entry box that the game draws itself: a window with an edit field and two buttons,
 * kept in the current session. InputBoxText inserts typed characters and InputBoxKeyDown edits or
 * records a pending Enter or Escape. UpdateInputBox then acts on that key or on a click, stores
 * the result and hides the box, and DrawInputBox paints it. Text is held as Shift-JIS, and the
 * caret and scroll are byte offsets that must stay on character starts. The setters and
 * ShowInputBox create the box if that has not been done.
 */
#include "game/input_box.h"

#include <cstdio>
#include <memory>
#include <string_view>

#include "game/game_context.h"
#include "game/game_session.h"
#include "data/convert.h"
#include "data/sjis.h"
#include "render/font.h"
#include "render/sprite.h"

namespace {

constexpr std::uint32_t kFrameDark = 0xFF404040u;
constexpr std::uint32_t kFace = 0xFFD4D0C8u;
constexpr std::uint32_t kTitleBar = 0xFF0A246Au;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr int kTextInset = 3;  // from a field's or bar's edge to its text

using Pending = InputBoxKeyState::Pending;

// Looked up on each call, because StartNewSession replaces the object that holds it.
InputBoxKeyState& Input() { return GetGameSession().inputBoxKeys; }

// Start of the character before pos (Shift-JIS is only decodable from the start).
std::size_t PreviousCharStart(std::string_view text, std::size_t pos) {
  // Walks forward and remembers the last start before pos. In "Aソ" (41 83 5C) with pos 3 the
  // starts are 0 and 1, so the result is 1; stepping back one byte would land on 5C, the second
  // half of ソ. A pos of 0 gives 0.
  std::size_t start = 0;
  std::size_t at = 0;
  while (at < pos && at < text.size()) {
    start = at;
    at += SjisCharLength(text, at);
  }
  return start;
}

// Bytes of one UTF-8 character at pos, or 0 when the bytes there are not one.
std::size_t Utf8CharLength(std::string_view text, std::size_t pos) {
  // Needs pos below text.size(); the loop in InputBoxText ensures it.
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  else return 0;
  // A character cut off by the end of the text counts as invalid, which also keeps the loop below
  // inside the text.
  if (pos + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// The longest run of whole characters from the start of text no wider than maxWidth.
std::size_t FitBytes(CFontMgr& font, std::string_view text, int maxWidth) {
  // Measures the whole prefix at each step and stops at the first that is too wide. The result is
  // 0 when not even the first character fits.
  std::size_t fit = 0;
  while (fit < text.size()) {
    const std::size_t next = fit + SjisCharLength(text, fit);
    if (font.MeasureText(text.substr(0, next)) > maxWidth) break;
    fit = next;
  }
  return fit;
}

// Both buttons end here. Clearing pending keeps the handled key from closing the box again, while
// closingKey is left alone because InputBoxKeyDown still needs it once the box is hidden.
void Close(CInputBox& box) {
  box.window.Hide();
  Input().pending = Pending::None;
  platform::Get().window->SetTextInput(false);
}

}  // namespace

// --- controls ---

CControl::~CControl() = default;

std::string CControl::GetText() const { return text_; }
void CControl::SetText(const std::string& sjis) { text_ = sjis; }

bool CControl::Contains(int px, int py) const {
  // The right and bottom edges are outside: with x 10 and width 40, columns 10 to 49 hit and 50
  // does not.
  return px >= x && px < x + width && py >= y && py < y + height;
}

void CWindow::Create(const std::string& title, int px, int py, int w, int h) {
  text_ = title;
  x = px;
  y = py;
  width = w;
  height = h;
}

void CEditBox::Create(int& nextId, int px, int py, int w) {
  // nextId is taken by reference, so controls created one after another get consecutive ids.
  id_ = nextId++;
  x = px;
  y = py;
  width = w;
  height = 22;
  SetText("test");
}

void CEditBox::SetText(const std::string& sjis) {
  text_ = sjis;
  // New text puts the caret at its end; DrawInputBox works out the scroll again from 0.
  caret_ = text_.size();
  scroll_ = 0;
}

void CEditBox::SetInt(int n) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", n);
  SetText(digits);
}

void CEditBox::SetFloat(float value) {
  // "%f" of the largest float has 39 digits before the point.
  char digits[64];
  // With a sign, the point, six decimals and the terminator the longest result is 48 bytes, which
  // fits.
  std::snprintf(digits, sizeof digits, "%f", static_cast<double>(value));
  SetText(digits);
}

int CEditBox::GetInt() const { return ToInt(text_); }

float CEditBox::GetFloat() const { return ToFloat(text_); }

void CEditBox::Insert(const std::string& sjis) {
  // std::string::insert throws for a position past the end, so the caret is pulled back first.
  if (caret_ > text_.size()) caret_ = text_.size();
  text_.insert(caret_, sjis);
  caret_ += sjis.size();
}

void CEditBox::Backspace() {
  if (caret_ == 0) return;
  // Removes one whole character, one or two bytes, so no half of a double-byte character is left
  // behind.
  const std::size_t start = PreviousCharStart(text_, caret_);
  text_.erase(start, caret_ - start);
  caret_ = start;
}

void CEditBox::DeleteForward() {
  if (caret_ >= text_.size()) return;
  text_.erase(caret_, SjisCharLength(text_, caret_));
}

void CEditBox::CaretLeft() {
  if (caret_ > 0) caret_ = PreviousCharStart(text_, caret_);
}

void CEditBox::CaretRight() {
  if (caret_ < text_.size()) caret_ += SjisCharLength(text_, caret_);
}

void CButton::Create(const std::string& captionSjis, int& nextId, int px, int py) {
  text_ = captionSjis;
  id_ = nextId++;
  x = px;
  y = py;
  // Eight pixels per byte plus a margin of 8: "決定" is 4 bytes in Shift-JIS, so its button is 40
  // wide.
  width = static_cast<int>(captionSjis.size()) * 8 + 8;
  height = 19;
}

// --- the box ---

void CInputBox::PressOk() {
  // Only this path writes inputText; after a cancel it still holds the previously accepted text,
  // so callers need inputCancelled to tell the two apart.
  inputText = edit.GetText();
  inputCancelled = false;
  Close(*this);
}

void CInputBox::PressCancel() {
  inputCancelled = true;
  Close(*this);
}

CInputBox& GetInputBox() { return GetGameSession().inputBox; }

void ResetInputBox() {
  GetInputBox() = CInputBox();
  Input() = InputBoxKeyState();
}

bool CreateInputBox() {
  CInputBox& box = GetInputBox();
  box.window.Create("Edit_InputString", 0, 0, 200, 100);
  int nextId = CInputBox::kEditId;
  box.edit.Create(nextId, 10, 10, 180);
  // Replaces the "test" that CEditBox::Create puts into the field.
  box.edit.SetText("");
  box.ok.Create(Utf8ToSjis("決定"), nextId, 10, 40);
  box.cancel.Create(Utf8ToSjis("キャンセル"), nextId, 60, 40);
  box.window.SetText(Utf8ToSjis("文字を入力してください"));
  box.window.Hide();
  box.created = true;
  return true;
}

void SetInputCaption(const std::string& sjis) {
  CInputBox& box = GetInputBox();
  if (!box.created) CreateInputBox();
  box.window.SetText(sjis);
  // Captions up to 28 bytes keep the width of 200; each further byte adds 8 pixels, so 30 bytes
  // give 216.
  const int extra = static_cast<int>(sjis.size()) - 28;
  // Bounded so that an absurd caption cannot overflow the width.
  const int widen = extra > 0 ? (extra < 100000 ? extra : 100000) : 0;
  box.window.x = 0;
  box.window.y = 0;
  box.window.width = 200 + 8 * widen;
  box.window.height = 100;
}

void SetInputValue(const std::string& sjis) {
  CInputBox& box = GetInputBox();
  if (!box.created) CreateInputBox();
  box.edit.SetText(sjis);
}

void ShowInputBox() {
  CInputBox& box = GetInputBox();
  if (!box.created) CreateInputBox();
  const GameContext& ctx = GetGameContext();
  // Centres with the current width, so a caption that widens the box has to be set before this
  // call: it moves the box back to 0, 0. At 640 x 480 a 200 x 100 box lands at 220, 190.
  box.window.x = ctx.screenWidth / 2 - box.window.width / 2;
  box.window.y = ctx.screenHeight / 2 - box.window.height / 2;
  box.edit.CaretEnd();
  box.window.Show();
  // Drops a key left from an earlier showing, which could otherwise close the box on its first
  // update.
  Input() = InputBoxKeyState();
  platform::Get().window->SetTextInput(true);
}

bool IsInputBoxShown() { return GetInputBox().window.IsVisible(); }
const std::string& GetInputText() { return GetInputBox().inputText; }
bool IsInputCancelled() { return GetInputBox().inputCancelled; }

void InputBoxText(const std::string& utf8) {
  CInputBox& box = GetInputBox();
  if (!box.window.IsVisible()) return;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const std::size_t length = Utf8CharLength(utf8, pos);
    if (length == 0) {  // not UTF-8: that byte alone is dropped
      ++pos;
      continue;
    }
    const std::string_view piece(utf8.data() + pos, length);
    pos += length;
    const auto first = static_cast<unsigned char>(piece[0]);
    if (length == 1 && (first < 0x20 || first == 0x7F)) continue;  // control characters
    // Converted one character at a time, so that a failed conversion costs only that character. A
    // typed question mark also gives "?", but passes because the input piece is the same.
    const std::string sjis = Utf8ToSjis(piece);
    // A character code page 932 lacks comes back as '?': that character alone is dropped.
    if (sjis.empty() || (sjis == "?" && piece != "?")) continue;
    box.edit.Insert(sjis);
  }
}

bool InputBoxKeyDown(int key) {
  const int code = key & 0xFF;
  CInputBox& box = GetInputBox();
  InputBoxKeyState& input = Input();
  if (!box.window.IsVisible()) {
    // After Enter or Escape has closed the box, repeats of that key still return true while it is
    // held down. A different key, or the same key once released, ends this.
    if (input.closingKey == code && platform::Get().input->IsKeyDown(code)) return true;
    input.closingKey = -1;
    return false;
  }
  switch (code) {
    // Only recorded here; UpdateInputBox closes the box. If Enter and Escape both arrive before
    // that update, the later one wins.
    case vk::Return: input.pending = Pending::Ok; break;
    case vk::Escape: input.pending = Pending::Cancel; break;
    case vk::Back: box.edit.Backspace(); break;
    case vk::Delete: box.edit.DeleteForward(); break;
    case vk::Left: box.edit.CaretLeft(); break;
    case vk::Right: box.edit.CaretRight(); break;
    case vk::Home: box.edit.CaretHome(); break;
    case vk::End: box.edit.CaretEnd(); break;
    default: break;
  }
  return true;
}

InputBoxResult UpdateInputBox() {
  CInputBox& box = GetInputBox();
  if (!box.window.IsVisible()) return InputBoxResult::None;
  InputBoxKeyState& input = Input();
  if (input.pending == Pending::Ok) {
    // Remembered before closing so that InputBoxKeyDown can recognise the key while it is still
    // held. The mouse paths below set no closing key.
    input.closingKey = vk::Return;
    box.PressOk();
    return InputBoxResult::Ok;
  }
  if (input.pending == Pending::Cancel) {
    input.closingKey = vk::Escape;
    box.PressCancel();
    return InputBoxResult::Cancel;
  }
  // Reached only with no key pending, so a key wins over a click made in the same frame.
  if (GetGameContext().keyHold[vk::LButton] != 1) return InputBoxResult::None;
  const platform::Point p = platform::Get().input->GetCursorPos();
  // Control positions are relative to the client area, so the cursor is brought into the same
  // coordinates before the hit tests.
  const int cx = p.x - box.ClientX();
  const int cy = p.y - box.ClientY();
  if (box.ok.Contains(cx, cy)) {
    box.PressOk();
    return InputBoxResult::Ok;
  }
  if (box.cancel.Contains(cx, cy)) {
    box.PressCancel();
    return InputBoxResult::Cancel;
  }
  return InputBoxResult::None;
}

void DrawInputBox() {
  CInputBox& box = GetInputBox();
  if (!box.window.IsVisible()) return;
  const GameContext& ctx = GetGameContext();
  if (ctx.device == nullptr) return;
  // A white texel tinted by the sprite colour gives every plain rectangle. It lives for one
  // draw only, so it never outlives the device it was made on.
  Image white;
  white.width = 1;
  white.height = 1;
  white.rgba = {255, 255, 255, 255};
  std::string error;
  std::unique_ptr<ITexture> texel = ctx.device->CreateTexture(white, false, error);
  if (texel == nullptr) return;
  CSprite& sprite = GetSprite();
  auto fill = [&](int x, int y, int w, int h, std::uint32_t color) {
    if (w > 0 && h > 0) sprite.DrawPart(texel.get(), x, y, w, h, 0, 0, color);
  };
  auto sunken = [&](const CControl& c, std::uint32_t face) {
    const int x = box.ClientX() + c.x;
    const int y = box.ClientY() + c.y;
    fill(x, y, c.width, c.height, kFrameDark);
    // The inner rectangle is one pixel smaller on each side, which leaves the dark one showing as
    // a frame.
    fill(x + 1, y + 1, c.width - 2, c.height - 2, face);
  };

  const CWindow& w = box.window;
  fill(w.x, w.y, w.width, w.height, kFrameDark);
  fill(w.x + 1, w.y + 1, w.width - 2, w.height - 2, kFace);
  fill(w.x + CInputBox::kBorder, w.y + CInputBox::kBorder, w.width - 2 * CInputBox::kBorder,
       CInputBox::kTitleBarHeight, kTitleBar);
  sunken(box.edit, kWhite);
  sunken(box.ok, kFace);
  sunken(box.cancel, kFace);

  CFontMgr& font = GetSmallFont();
  // Without a font the box and its controls are still drawn, but no text and no caret.
  if (!font.IsCreated()) return;
  const int fieldX = box.ClientX() + box.edit.x + kTextInset;
  const int fieldY = box.ClientY() + box.edit.y + (box.edit.height - font.GetHeight()) / 2;
  const int fieldWidth = box.edit.width - 2 * kTextInset - 1;  // room for the caret at the end
  // GetText may return a copy; binding it to a const reference keeps it alive for the string views
  // taken from it below.
  const std::string& text = box.edit.GetText();
  const std::string_view all(text);

  // Scroll so that the caret stays inside the field.
  std::size_t scroll = box.edit.Scroll();
  const std::size_t caret = box.edit.Caret() <= text.size() ? box.edit.Caret() : text.size();
  if (scroll > caret) scroll = caret;
  // Drops whole characters from the left until the text up to the caret fits. With a field width
  // of 173 and 8 pixels per one-byte character, a caret at byte 30 moves the scroll from 0 to 9,
  // leaving 21 characters, 168 pixels.
  while (scroll < caret && font.MeasureText(all.substr(scroll, caret - scroll)) > fieldWidth) {
    scroll += SjisCharLength(all, scroll);
  }
  // Kept for the next frame, so the view moves only when the caret leaves it on either side.
  box.edit.SetScroll(scroll);
  const std::string_view shown = all.substr(scroll, FitBytes(font, all.substr(scroll), fieldWidth));
  const int caretX = fieldX + font.MeasureText(all.substr(scroll, caret - scroll));

  {
    CTextDrawScope scope;
    const std::string& title = w.GetText();
    const int titleWidth = w.width - 2 * (CInputBox::kBorder + kTextInset);
    font.SetColor(kWhite);
    font.DrawText(std::string_view(title).substr(0, FitBytes(font, title, titleWidth)),
                  w.x + CInputBox::kBorder + kTextInset,
                  w.y + CInputBox::kBorder + (CInputBox::kTitleBarHeight - font.GetHeight()) / 2);
    font.SetColor(kBlack);
    font.DrawText(shown, fieldX, fieldY);
    for (const CButton* button : {&box.ok, &box.cancel}) {
      const std::string caption = button->GetText();
      // Half of the space left over goes before the caption; 40 pixels of button and 32 of text
      // give an offset of 4.
      const int bx = box.ClientX() + button->x + (button->width - font.MeasureText(caption)) / 2;
      const int by = box.ClientY() + button->y + (button->height - font.GetHeight()) / 2;
      font.DrawText(caption, bx, by);
    }
    font.SetColor(kWhite);
  }
  // The caret blinks by frame count, so the same frame always shows the same picture.
  if ((ctx.frame / 15) % 2 == 0) fill(caretX, fieldY, 1, font.GetHeight(), kBlack);
}
