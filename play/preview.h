#pragma once

// The editor's F5: the project compiled into a temporary intro outside its
// directory (the compile's errors shown as F9 shows them), played on the
// machine in the window with its sound; Esc or the intro's end returns to
// the screen as it was. An intro that stops with a message, or asks for what
// the machine does not provide, leaves that message at the top-left corner.
void previewintro();
