#pragma once
// app: the program.
//
// Owns: the process entry (app/main.cpp picks the backends; app/program.h runs the program), the
// command line and the automation interface (app/options.h, app/input_script.h,
// app/state_dump.h, app/message_boxes.h), the game loop and its frame (app/game.h: pacing, the
// key poll, one update and one draw of the current mode), the device set-up (app/device.h), the
// every-mode overlays (the cursor image, the transition curtain, the frame-rate and key-code
// text). The play timer is game/'s: the status window shows it.
// May call: every other folder. It is the top: nothing includes app/.
