// The intro project editor.
#pragma once

void pmakeintro();
void makeintro();
