#pragma once
// data: the game's data files and what is read from them before anything is drawn.
//
// Owns: the data root and the one function through which every data file is opened
// (data/file_system.h), the line reader of every text file (data/loader.h, data/line_reader.h)
// with its value conversions (data/convert.h) and the generic table load (data/table_loader.h),
// binary string fields (data/binary_file.h), files replaced whole or not at all (the saves,
// data/atomic_write.h), Shift-JIS <-> UTF-8 (data/sjis.h), logs, reports and
// the event log (data/log.h, data/report.h, data/event_log.h), the fatal exit
// (data/process_exit.h) and the script line it names (data/script_line.h), the game
// configuration (data/config.h), the player's start data (data/start_data.h), the item and
// character tables (data/item_table.h, data/personal_table.h: device-free, so the world's
// characters and AI read them too) and the game's random generator (data/rand.h).
// May call: core, and the platform's message box and cursor. Never a drawing or sound interface.
// Called by: every layer above.
// Readers never read past their input, whatever the bytes are, and bound every count by the file.
