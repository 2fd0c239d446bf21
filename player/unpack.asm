; unpack.asm - QZ.EXE as it is shipped: the player's image packed, behind a
; small unpacker
;
; pack.py assembles this with the packed image (PAYLOAD, a file) and the
; player's own numbers:
;   IMAGE_PARAS  paragraphs the unpacked player needs (image, data, stack)
;   ORIG_IP      its entry point, ORIG_SP its stack pointer (SS = its segment)
;   SIZE_AT      the offset of its `stubsize` word
;
; At start the packed image and this code are moved above the player's
; place, and unpacked from there to the start of the load segment; then
; the player's `stubsize` gets this file's size and the player starts as
; DOS would have started it.  Only 8086 instructions, so that on an older
; processor the player can still say what it needs.
;
; The packed form: groups of a flag byte and eight items, lowest bit
; first; a set bit is a literal byte, a clear one a match of two bytes,
; lo = distance bits 0..7, hi = distance bits 8..11 << 4 | (length - 3),
; copied from `distance` bytes back (1..4095, length 3..18).  A match of
; distance 0 ends the data.

        cpu     8086
        bits    16

section mz start=0 vstart=0
        db      'MZ'
        dw      FILE_SIZE % 512
        dw      (FILE_SIZE + 511) / 512
        dw      0                           ; no relocations
        dw      2                           ; header paragraphs
        dw      EXTRA_PARAS
        dw      EXTRA_PARAS
        dw      0                           ; SS: the load segment
        dw      STACK_AT                    ; SP: above the moved copy
        dw      0
        dw      unpack                      ; IP
        dw      0                           ; CS
        dw      1Ch
        dw      0
        times   32 - ($ - $$) db 0

section text follows=mz vstart=0
image_start:

unpack:
        cld
        mov     bp, es                  ; the PSP
        mov     dx, cs                  ; the load segment
        ; this code and the packed data, moved above the player's place
        mov     ax, dx
        add     ax, IMAGE_PARAS
        mov     es, ax
        push    cs
        pop     ds
        xor     si, si
        xor     di, di
        mov     cx, IMAGE_SIZE
        rep     movsb
        push    es
        mov     ax, moved
        push    ax
        retf
moved:
        ; DS:SI = the packed data (in the copy), ES:DI = the load segment
        push    cs
        pop     ds
        mov     si, payload
        mov     es, dx
        xor     di, di
.group:
        lodsb
        mov     bl, al
        mov     bh, 8
.item:
        shr     bl, 1
        jnc     .match
        movsb
        jmp     .next
.match:
        lodsw                           ; AL = lo, AH = hi
        mov     cl, ah
        and     cx, 0Fh
        add     cx, 3                   ; length
        push    cx
        mov     cl, 4
        shr     ah, cl                  ; AX = distance
        pop     cx
        test    ax, ax
        jz      .done
        push    si
        push    ds
        mov     si, di
        sub     si, ax
        push    es
        pop     ds
        rep     movsb
        pop     ds
        pop     si
.next:
        dec     bh
        jnz     .item
        jmp     .group
.done:
        ; the player's stub size: this file's
        mov     word [es:SIZE_AT], FILE_SIZE
        ; and the player started as DOS would: DS = ES = PSP, SS:SP its own
        mov     ds, bp
        mov     es, bp
        cli
        mov     ss, dx
        mov     sp, ORIG_SP
        sti
        push    dx
        mov     ax, ORIG_IP
        push    ax
        retf

payload:
        incbin  PAYLOAD

image_end:

IMAGE_SIZE      equ     image_end - image_start
FILE_SIZE       equ     32 + IMAGE_SIZE
STACK_AT        equ     (IMAGE_PARAS * 16 + IMAGE_SIZE + 256 + 15) & ~15
; memory beyond the load image: the player's own paragraphs, the moved copy
; and a small stack
EXTRA_PARAS     equ     (STACK_AT + 15) / 16 - (IMAGE_SIZE + 15) / 16
