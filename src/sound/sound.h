#pragma once
// sound: sound effects and music.
//
// Owns: the sound table (basic_data\sound_db.txt) with one decoded sound per record
// (sound/sound_table.h), and the music table (basic_data\bgm_db.txt) with the one music player
// (sound/music.h). Both tables use the shared table syntax with the keys id and path; ids are
// looked up exactly, first match in file order. Paths are the data root + "sound\" or "bgm\" +
// the record's path, opened through the data file lookup.
// May call: core, platform (the audio interface, platform::Get().audio, which may be null:
// silent), data (files, reports, the event log). Never render, never SDL.
// Called by: model (motion sounds, through the interface the motion controller is given), world,
// script, game, app.
// The playback device opens once, at the first table or track that needs it; when none opens the
// game runs silent and says so once on standard output (a machine without sound is normal on
// Linux), and no file box is shown for sounds.
// Fatal: playing a sound id that the table lacks ends the program with exit code 1 after its box,
// so every id the game plays (the five named ones, play_sound, motion sounds) must be in the table.
