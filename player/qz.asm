; qz.asm - the intro player stub QZ.EXE
;
; A 16-bit real-mode DOS program.  It is copied to the front of every
; compiled intro; the blocks behind it stay on disk and are read through
; the offset table in the last 256 bytes of its own file.  See
; docs/player.md for what every setting means to this player.
;
; The program is this file and the modules it includes, in the order of a
; run: start-up and the intro file, the frame loop, the scroller, colours
; and fades, the pictures, the end; the music (music*.asm) beside them.
; Each module keeps its own variables in the bss section, which start-up
; clears.
;
; Build: nasm -f bin -i player/ -o QZ.EXE player/qz.asm

        cpu     386
        bits    16
        sectalign off               ; alignb must not change the sections

STACK_SIZE      equ 1024
PICBYTES        equ 64768           ; 64000 pixels + 768 palette bytes
PICPARAS        equ PICBYTES / 16
HOLD_FRAMES     equ 350             ; frames a picture stays on screen
MAX_DUMPS       equ 16              ; /D switches
BLANK_FRAMES    equ 2               ; black frames after the mode change
ANSI_MAX        equ 4000            ; 25 rows of 160 bytes

PH_IN           equ 0
PH_SHOW         equ 1
PH_OUT          equ 2
PH_DONE         equ 3

%include "settings.inc"

; ---------------------------------------------------------------------------
; MZ header: two paragraphs, no relocations.  The load image is the stub
; alone; everything behind FILE_SIZE stays on disk.

section mz start=0 vstart=0
        db      'MZ'
        dw      FILE_SIZE % 512             ; bytes in last page
        dw      (FILE_SIZE + 511) / 512     ; pages
        dw      0                           ; relocation count
        dw      2                           ; header paragraphs
        dw      EXTRA_PARAS                 ; minimum extra paragraphs
        dw      EXTRA_PARAS                 ; maximum extra paragraphs
        dw      0                           ; SS (relative)
        dw      STACK_TOP                   ; SP
        dw      0                           ; checksum
        dw      start                       ; IP
        dw      0                           ; CS (relative)
        dw      1Ch                         ; relocation table offset
        dw      0                           ; overlay
        times   32 - ($ - $$) db 0

section text follows=mz vstart=0
image_start:


section bss nobits vfollows=text valign=2
bss_start:
section text

%include "start.asm"                   ; start-up, falls into the frame loop
%include "frame.asm"                   ; one pass a frame
%include "end.asm"                     ; the end, failures, Ctrl-C and disk errors
%include "load.asm"                    ; command tail, own file, offset table, blocks
%include "setup.asm"                   ; settings into player state
%include "font.asm"                    ; glyph cells into runs and code
%include "pictures.asm"                ; picture buffers, reading ahead, base palette
%include "advance.asm"                 ; state of the next frame
%include "phases.asm"                  ; the picture rhythm and the fade phases
%include "palette.asm"                 ; colour registers and the retrace
%include "scroller.asm"                ; band, letters, the copy to the screen
%include "fx.asm"                      ; frame-buffer fades: table and writers
%include "fx_wipe.asm"                 ; Wipe
%include "fx_reveal.asm"               ; Blind, Diagonal, Random, Spiral
%include "fx_weave.asm"                ; Weave
%include "fx_move.asm"                 ; what the moving effects share
%include "fx_crush.asm"                ; Crush
%include "fx_drip.asm"                 ; Drip
%include "fx_explode.asm"              ; Explode
%include "fx_sand.asm"                 ; Sand
%include "fx_slide.asm"                ; Slide and Split
%include "tfx.asm"                     ; the text effects
%include "testsw.asm"                  ; test switches: timing and the dump
%include "music.asm"                   ; music: start, frame, stop, the Sound Blaster
%include "music_load.asm"              ; music: the module file
%include "music_play.asm"              ; music: the song's ticks and effects
%include "music_mix.asm"               ; music: the mixer
%include "messages.asm"
%include "vars.asm"

section text
image_end:

section bss
        alignb  2
bss_end:

STACK_TOP       equ     ((bss_end - bss_start) + BSS_AT + STACK_SIZE + 15) & ~15
IMAGE_SIZE      equ     image_end - image_start
BSS_AT          equ     (IMAGE_SIZE + 1) & ~1
FILE_SIZE       equ     32 + IMAGE_SIZE
EXTRA_PARAS     equ     (STACK_TOP - IMAGE_SIZE) / 16 + 1

