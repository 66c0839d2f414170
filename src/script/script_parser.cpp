/*
 * Turns the "key=value" words of a line into typed fields: Parse hands each word to ParseWord,
 * which picks field and conversion by exact key.
 */
#include "script/script_parser.h"

#include "data/convert.h"

void CScriptParser::ParseWord(const std::string& word) {
  // Only a word that holds '=' can name anything; most words of a line hold none.
  if (word.find('=') == std::string::npos) return;
  const std::vector<std::string> parts = SplitText(word, '=');
  // Keeps the parts[1] read below in range; parts past the second are dropped, so "name=a=b"
  // stores "a".
  if (parts.size() < 2) return;
  const std::string& key = parts[0];
  const std::string& value = parts[1];
  if (key == "file_name") {
    fileName = value;
  } else if (key == "name") {
    name = value;
  } else if (key == "axis") {
    axis = value;
  } else if (key == "color") {
    ParseVector4(value, color);
  } else if (key == "pos") {
    ParseVector3(value, pos);
  } else if (key == "at") {
    ParseVector3(value, at);
  } else if (key == "radius") {
    radius = ToFloat(value);
  } else if (key == "max") {
    max = ToFloat(value);
  } else if (key == "speed") {
    speed = ToFloat(value);
  } else if (key == "angle_y") {
    angleY = ToInt(value);
  } else if (key == "phi") {
    phi = ToInt(value);
  } else if (key == "theta") {
    theta = ToInt(value);
  }
}

// Resets nothing first, so a reused parser keeps earlier values for keys this line lacks.
void CScriptParser::Parse(const std::vector<std::string>& words) {
  for (const std::string& word : words) ParseWord(word);
}
