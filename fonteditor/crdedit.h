// The font coordinate editor.
#pragma once

void crdedit();
