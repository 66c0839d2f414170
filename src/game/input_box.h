#pragma once
// Controls and the input box: the one small dialog through which a script asks the player for
// free text (a name, a number).
//
// The box is drawn inside the game window, over the world, while the game is in the input-box
// mode: a title bar with the caption, a one-line text field and the buttons "決定" (OK) and
// "キャンセル" (Cancel), worked with the mouse. Text arrives from the window's text input (the
// input method included) as UTF-8 and is kept as Shift-JIS; a character Shift-JIS cannot hold is
// dropped by itself. For keyboard players Enter acts as OK and Escape as Cancel; while the box is
// up every key belongs to it, so no key reaches the game or closes the program.
//
// OK stores the field's text in inputText and clears inputCancelled; Cancel sets inputCancelled
// and keeps the inputText of the last OK. Either closes the box; the update says which, and the
// input-box mode then returns to play. The controls
// keep the native dialog's layout: box 200 x 100 (wider for captions over 28 bytes), field at
// (10, 10) of the client area, 180 x 22, buttons 19 high and 8 pixels per caption byte plus 8
// wide at (10, 40) and (60, 40).
//
// Calls: the game context (keys, screen size), the platform window (text input on and off), pointer and keys, the sprite and the small font.

#include <string>

// A control of the box: a rectangle in client pixels of the game window, with its text.
class CControl {
 public:
  CControl() = default;
  CControl(const CControl&) = default;
  CControl& operator=(const CControl&) = default;
  virtual ~CControl();

  int GetId() const { return id_; }
  virtual std::string GetText() const;
  virtual void SetText(const std::string& sjis);
  virtual bool IsId(int id) const { return id_ == id; }
  virtual void Show() { SetVisible(true); }
  virtual void SetVisible(bool visible) { visible_ = visible; }
  virtual void Hide() { SetVisible(false); }
  bool IsVisible() const { return visible_; }
  // Inside the rectangle, right and bottom edges excluded (as a native control).
  bool Contains(int px, int py) const;

  int x = 0;  // relative to the parent's client area
  int y = 0;
  int width = 0;
  int height = 0;

 protected:
  int id_ = 0;
  std::string text_;
  bool visible_ = true;
};

// The box's window: its text is the title shown in the title bar.
class CWindow : public CControl {
 public:
  void Create(const std::string& title, int px, int py, int w, int h);
};

// The one-line text field, with a caret (a byte offset that never splits a character) and the
// first byte shown when the text is wider than the field.
class CEditBox : public CControl {
 public:
  // Height 22; the id is nextId, which then advances. The text starts as "test", as the native
  // control's did (the box clears it).
  void Create(int& nextId, int px, int py, int w);
  void SetText(const std::string& sjis) override;  // caret to the end
  void SetInt(int n);          // "%d"
  void SetFloat(float value);  // "%f"
  int GetInt() const;          // as atoi: "12abc" is 12
  float GetFloat() const;      // as atof

  // Editing at the caret; text is Shift-JIS.
  void Insert(const std::string& sjis);
  void Backspace();
  void DeleteForward();
  void CaretLeft();
  void CaretRight();
  void CaretHome() { caret_ = 0; }
  void CaretEnd() { caret_ = text_.size(); }
  std::size_t Caret() const { return caret_; }
  std::size_t Scroll() const { return scroll_; }
  void SetScroll(std::size_t scroll) { scroll_ = scroll; }

 private:
  std::size_t caret_ = 0;
  std::size_t scroll_ = 0;
};

class CButton : public CControl {
 public:
  // Width = caption bytes x 8 + 8, height 19; the id is nextId, which then advances.
  void Create(const std::string& captionSjis, int& nextId, int px, int py);
  int GetWidth() const { return width; }
};

// The input box as a whole.
class CInputBox {
 public:
  static constexpr int kEditId = 100;
  static constexpr int kOkId = 101;
  static constexpr int kCancelId = 102;
  // The client area starts this far inside the box's corner (frame and title bar).
  static constexpr int kBorder = 3;
  static constexpr int kTitleBarHeight = 20;

  // Hidden until shown, even before CreateInputBox: a box that is not up takes no key.
  CInputBox() { window.Hide(); }

  CWindow window;  // x, y are client pixels of the game window
  CEditBox edit;
  CButton ok;
  CButton cancel;
  std::string inputText;  // Shift-JIS, from the last OK
  bool inputCancelled = false;
  bool created = false;

  int ClientX() const { return window.x + kBorder; }
  int ClientY() const { return window.y + kBorder + kTitleBarHeight; }
  // OK and Cancel as the buttons do them: store, then close.
  void PressOk();
  void PressCancel();
};

// What the box's key events leave for its update.
struct InputBoxKeyState {
  enum class Pending { None, Ok, Cancel };
  Pending pending = Pending::None;
  // The key that closed the box: its repeats are still the box's while it stays down.
  int closingKey = -1;
};

// The box of the session in force (game_session.h).
CInputBox& GetInputBox();
// Back to the state before CreateInputBox (tests).
void ResetInputBox();

// Game::Init: the box and its controls, hidden, titled "文字を入力してください".
bool CreateInputBox();
// The title (script input_box_set_caption): width 200 + 8 per byte past 28.
void SetInputCaption(const std::string& sjis);
// The field's text (script input_box_set_value).
void SetInputValue(const std::string& sjis);
// OpenInputBox's part: centre the box in the game window, focus the field, show it and start
// text input. The caller shows the system cursor and enters the input-box mode.
void ShowInputBox();
bool IsInputBoxShown();
const std::string& GetInputText();
bool IsInputCancelled();

// UTF-8 text typed into the window (the window's text events, the input script's "text").
// Converted to Shift-JIS one character at a time; nothing while the box is hidden.
void InputBoxText(const std::string& utf8);
// A key event of the window. True when the box takes it: every key while the box is up (Enter
// is OK, Escape is Cancel, Backspace, Delete, arrows, Home and End edit), and the repeats of the
// key that closed the box for as long as that key stays down. A taken key must not reach the
// game (ESC must not close it).
bool InputBoxKeyDown(int key);
// How an update of the box ended: still open, closed with OK, closed with Cancel.
enum class InputBoxResult { None, Ok, Cancel };
// The update of the input-box mode: a fresh left click on OK or Cancel, or the key pressed
// since the last update, closes the box and says how; the mode's owner then returns to play.
InputBoxResult UpdateInputBox();
// Draws the box when it is shown (the input-box mode draws the world first).
void DrawInputBox();
