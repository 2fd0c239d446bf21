// Mouse services over INT 33h, and the six graphics pointer shapes.
#pragma once
#include <cstdint>

extern int pon;               // 1 while showp has shown the pointer
extern uint8_t mouseptr[65];  // screen mask then cursor mask, 16 words each

void mouseintr(uint16_t& m1, uint16_t& m2, uint16_t& m3, uint16_t& m4);

uint16_t reset();
int initmouse();
void hidep();
void showp();
void move(int x, int y);
void getcoords(int& x, int& y);
int testbutton(int testtype, int whichbutton);
int inbox(int left, int top, int right, int bottom, int x, int y);
// pause() of the C library takes the plain name; ours lives in a namespace.
namespace mousesvc {
void pause();
}
void flushlb();
void flushrb();

void marrow();
void marrows();
void mclock();
void mtarget();
void mxhair();
void mhourglass();
