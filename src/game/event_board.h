#pragma once
// The event board: notices of what happened outside the scripts (a defeated character's unique
// id, an item used from the menu), posted by the game and taken by the first script check that
// finds them. The session holds it, so a new game starts with an empty board.

#include <string>
#include <vector>

// One notice.
class CBulletinBoard {
 public:
  virtual ~CBulletinBoard() = default;
  std::string kind;
  std::string param;
};

class CEventBoard {
 public:
  // Appends a notice ("event post KIND PARAM" in the log); an empty parameter posts nothing.
  void PostEvent(const std::string& kind, const std::string& param);
  // Removes the oldest notice with exactly this kind and parameter and returns true ("event take
  // KIND PARAM"); false, changing nothing, when there is none.
  bool TakeEvent(const std::string& kind, const std::string& param);

  const std::vector<CBulletinBoard>& Notices() const { return notices_; }

 private:
  std::vector<CBulletinBoard> notices_;
};
