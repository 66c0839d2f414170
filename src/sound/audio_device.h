#pragma once
// What the sound tables and the music player share: the one playback device and the record
// syntax of both tables.

#include <string>

#include "platform/audio.h"

// The platform audio when its device is open, after opening it on the first call; null when
// there is no audio or no device. The first failure prints one notice on standard output.
platform::IAudio* OpenAudioDevice();

// The host path of a game path that names a regular file; empty otherwise (missing, refused, a
// folder such as the one a record without path names).
std::string ResolveDataFile(const std::string& gamePath);

