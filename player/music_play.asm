; ---------------------------------------------------------------------------
; music: the song, tick by tick, as the Amiga trackers play it
;
; Each channel keeps the cell of its current row, its note state and what
; the mixer plays (m_*).  A tick's length in samples comes from the tempo:
; rate * 2.5 / BPM, the remainders carried on.

c_note          equ 0                   ; the row's cell: note 1..NOTES or 0,
c_smp           equ 1                   ; sample, command, parameter
c_cmd           equ 2
c_par           equ 3
c_sample        equ 4
c_vol           equ 5
c_fine          equ 6
c_gliss         equ 7
c_period        equ 8
c_target        equ 10                  ; tone portamento's goal, 0 = none
c_outper        equ 12                  ; period and volume of this tick
c_pspeed        equ 14
c_outvol        equ 15
c_vibcmd        equ 16                  ; vibrato: depth + 16 * speed,
c_vibpos        equ 17                  ; position, waveform
c_vibwave       equ 18
c_trecmd        equ 19                  ; tremolo, the same
c_trepos        equ 20
c_trewave       equ 21
c_offset        equ 22
c_looprow       equ 23
c_loopcnt       equ 24
m_seg           equ 26                  ; sample segment, 0 = silent
m_lastper       equ 28                  ; the period m_step is for
m_frac          equ 30
m_pos           equ 32                  ; bytes from the sample's start
m_end           equ 36
m_rep           equ 40
m_step          equ 44                  ; bytes a sample, 16.16
m_qend          equ 48                  ; the sample that a sample number
m_qrep          equ 52                  ; without a note queued: it takes
m_qseg          equ 56                  ; over where the playing one stops
m_queued        equ 58
CH_SIZE         equ 60

section bss
mt_speed        resb    1
mt_count        resb    1
mt_pos          resb    1
mt_row          resb    1
mt_pbrk         resb    1
mt_pbflag       resb    1
mt_jump         resb    1
mt_pdel         resb    1
mt_pdel2        resb    1
        alignb  2
tleft           resw    1
        alignb  4
tacc            resd    1
tnum            resd    1               ; a tick is tnum / tden samples
tden            resd    1
chans           resb    8 * CH_SIZE
pertab          resw    16 * NOTES
perlo           resw    1               ; the slides' limits
perhi           resw    1
arpcut          resw    1               ; table entries above the arpeggio's highest note
section text

; one tick; then the length of the next one
mus_tick:
        mov     al, [mt_count]
        inc     al
        cmp     al, [mt_speed]
        jb      .same
        mov     byte [mt_count], 0
        cmp     byte [mt_pdel2], 0
        jne     .delay
        call    new_row
        jmp     .advance
.delay:
        call    all_ticks               ; a delayed row is not read again
.advance:
        inc     byte [mt_row]
        mov     al, [mt_pdel]
        test    al, al
        jz      .pd
        mov     [mt_pdel2], al
        mov     byte [mt_pdel], 0
.pd:
        cmp     byte [mt_pdel2], 0
        je      .lp
        dec     byte [mt_pdel2]
        jz      .lp
        dec     byte [mt_row]
.lp:
        cmp     byte [mt_pbflag], 0     ; pattern loop
        je      .end
        mov     byte [mt_pbflag], 0
        mov     al, 0
        xchg    al, [mt_pbrk]
        mov     [mt_row], al
.end:
        cmp     byte [mt_row], 64
        jae     .next
        jmp     .jump
.same:
        mov     [mt_count], al
        call    all_ticks
.jump:
        cmp     byte [mt_jump], 0
        je      .len
.next:
        call    next_pos
.len:
        mov     eax, [tacc]
        add     eax, [tnum]
        xor     edx, edx
        div     dword [tden]
        mov     [tleft], ax
        mov     [tacc], edx
        ret

; AL = BPM: a tick of rate * 2.5 / BPM samples
set_bpm:
        mov     dword [tnum], MUS_RATE5
        movzx   eax, al
        add     eax, eax
        mov     [tden], eax
        ret

; the next order, at the row a break asked for; after the last order the
; restart position
next_pos:
        xor     al, al
        xchg    al, [mt_pbrk]
        mov     [mt_row], al
        mov     byte [mt_jump], 0
        mov     al, [mt_pos]
        inc     al
        and     al, 127
        cmp     al, [songlen]
        jb      .s
        mov     al, [restart]
.s:
        mov     [mt_pos], al
        ret

; the row's cells into the channels, each played
new_row:
        movzx   bx, byte [mt_pos]
        movzx   ax, byte [orders + bx]
        mul     word [pparas]
        add     ax, [patseg]
        mov     es, ax
        movzx   ax, byte [mt_row]
        mul     word [rowbytes]
        mov     di, ax
        mov     si, chans
        movzx   cx, byte [nchan]
.ch:
        mov     eax, [es:di]
        mov     [si + c_note], eax
        pusha
        push    es
        call    row_chan
        pop     es
        popa
        add     di, 4
        add     si, CH_SIZE
        loop    .ch
        ret

all_ticks:
        mov     si, chans
        movzx   cx, byte [nchan]
.ch:
        pusha
        call    tick_chan
        popa
        add     si, CH_SIZE
        loop    .ch
        ret

; SI = channel: the first tick of its row
row_chan:
        mov     al, [si + c_smp]
        test    al, al
        jz      .nosmp
        mov     [si + c_sample], al
        movzx   bx, al
        shl     bx, 5
        mov     al, [smp + bx + S_VOL]
        mov     [si + c_vol], al
        mov     al, [smp + bx + S_FINE]
        mov     [si + c_fine], al
        ; queued for where the playing sample stops (a note starts it at
        ; once instead)
        mov     ax, [smp + bx + S_SEG]
        mov     [si + m_qseg], ax
        mov     eax, [smp + bx + S_LEN]
        mov     [si + m_qend], eax
        mov     eax, [smp + bx + S_REP]
        mov     [si + m_qrep], eax
        mov     byte [si + m_queued], 1
.nosmp:
        mov     ax, [si + c_cmd]        ; AL = command, AH = parameter
        cmp     al, 9
        jne     .no9
        test    ah, ah
        jz      .no9
        mov     [si + c_offset], ah
.no9:
        cmp     byte [si + c_note], 0
        je      .fx
        cmp     al, 3
        je      .tone
        cmp     al, 5
        je      .tone
        cmp     al, 0Eh
        jne     .trig
        mov     dl, ah
        and     dl, 0F0h
        and     ah, 0Fh
        cmp     dl, 50h                 ; finetune for this note
        jne     .ned
        mov     [si + c_fine], ah
.ned:
        cmp     dl, 0D0h                ; a delayed note starts later
        jne     .trig
        test    ah, ah
        jnz     .fx
.trig:
        call    trigger
        jmp     .fx
.tone:
        call    note_period
        cmp     ax, [si + c_period]
        jne     .t
        xor     ax, ax
.t:
        mov     [si + c_target], ax
.fx:
        call    outputs
        mov     ax, [si + c_cmd]
        movzx   bx, al
        add     bx, bx
        jmp     [fx0 + bx]

; SI = channel: a later tick of its row
tick_chan:
        call    outputs
        mov     ax, [si + c_cmd]
        movzx   bx, al
        add     bx, bx
        jmp     [fxt + bx]

outputs:
        mov     ax, [si + c_period]
        mov     [si + c_outper], ax
        mov     al, [si + c_vol]
        mov     [si + c_outvol], al
        ret

; the channel's note at its finetune -> AX
note_period:
        movzx   bx, byte [si + c_fine]
        imul    bx, bx, NOTES * 2
        movzx   ax, byte [si + c_note]
        add     bx, ax
        add     bx, ax
        mov     ax, [pertab + bx - 2]
        ret

; BX = period -> DI = the first entry of the channel's finetune table at
; or above its pitch (the last one when none is), CX = entries behind it
find_note:
        movzx   di, byte [si + c_fine]
        imul    di, di, NOTES * 2
        add     di, pertab
        mov     cx, NOTES - 1
.f:
        cmp     bx, [di]
        jae     .r
        add     di, 2
        loop    .f
.r:
        ret

; the note starts: its period, the waveforms' positions, the sample from
; 0 or the offset of 9xx
trigger:
        call    note_period
        mov     [si + c_period], ax
        mov     [si + c_outper], ax
        test    byte [si + c_vibwave], 4
        jnz     .v
        mov     byte [si + c_vibpos], 0
.v:
        test    byte [si + c_trewave], 4
        jnz     .t
        mov     byte [si + c_trepos], 0
.t:
        xor     eax, eax
        cmp     byte [si + c_cmd], 9
        jne     start_at
        mov     ah, [si + c_offset]
        jmp     start_at
retrig:
        xor     eax, eax
; EAX = where the channel's sample starts; past its end a looped sample
; starts at its loop, another one is silent
start_at:
        movzx   bx, byte [si + c_sample]
        shl     bx, 5
        mov     ecx, [smp + bx + S_LEN]
        mov     edx, [smp + bx + S_REP]
        mov     [si + m_end], ecx
        mov     [si + m_rep], edx
        mov     word [si + m_frac], 0
        mov     byte [si + m_queued], 0
        mov     bx, [smp + bx + S_SEG]
        cmp     eax, ecx
        jb      .in
        test    edx, edx
        jz      .off
        mov     eax, ecx
        sub     eax, edx
        jmp     .in
.off:
        xor     bx, bx
.in:
        mov     [si + m_pos], eax
        mov     [si + m_seg], bx
        ret

; ---------------------------------------------------------------------------
; effects: SI = channel, AH = parameter

fx0     dw      fx_none, fx_none, fx_none, fx_none, fx_none, fx_none, fx_none, fx_none
        dw      fx_none, fx_none, fx_none, fx_jump, fx_setvol, fx_break, fx_ext0, fx_speed
fxt     dw      fx_arp, fx_up, fx_down, fx_tone, fx_vib, fx_tonevol, fx_vibvol, fx_trem
        dw      fx_none, fx_none, fx_vol, fx_none, fx_none, fx_none, fx_ext, fx_none
fxe     dw      fx_none, fx_up, fx_down, e_gliss, e_vibwave, e_fine, e_loop, e_trewave
        dw      fx_none, e_retrig, vol_up, vol_down, e_cut, fx_none, e_pdelay, fx_none

; Bxx: on at order xx, row 0
fx_jump:
        dec     ah
        mov     [mt_pos], ah
        mov     byte [mt_pbrk], 0
        mov     byte [mt_jump], 1
fx_none:
        ret

; Cxx
fx_setvol:
        mov     al, ah
clampvol:
        cmp     al, 64
        jbe     setvol
        mov     al, 64
setvol:
        mov     [si + c_vol], al
        mov     [si + c_outvol], al
        ret

; Dxy: the next order at row 10x + y (0 past 63)
fx_break:
        mov     dl, ah
        and     dl, 0Fh
        mov     al, ah
        shr     al, 4
        mov     ah, 10
        mul     ah
        add     al, dl
        cmp     al, 63
        jbe     .r
        xor     al, al
.r:
        mov     [mt_pbrk], al
        mov     byte [mt_jump], 1
        ret

; Fxx: below 32 the speed, else the tempo; F00 is passed over
fx_speed:
        test    ah, ah
        jz      .r
        cmp     ah, 32
        jae     .bpm
        mov     [mt_speed], ah
        mov     byte [mt_count], 0
        ret
.bpm:
        mov     al, ah
        jmp     set_bpm
.r:
        ret

; Exy on the row's first tick: AL = AH = DL = y
fx_ext0:
        movzx   bx, ah
        shr     bx, 4
        add     bx, bx
        and     ah, 0Fh
        mov     al, ah
        mov     dl, ah
        jmp     [fxe + bx]

e_gliss:
        mov     [si + c_gliss], al
        ret
e_vibwave:
        mov     [si + c_vibwave], al
        ret
e_trewave:
        mov     [si + c_trewave], al
        ret
e_fine:
        mov     [si + c_fine], al
        ret

; E6x: x = 0 marks the row, else back there x times
e_loop:
        test    al, al
        jnz     .count
        mov     al, [mt_row]
        mov     [si + c_looprow], al
        ret
.count:
        cmp     byte [si + c_loopcnt], 0
        je      .set
        dec     byte [si + c_loopcnt]
        jnz     .back
        ret
.set:
        mov     [si + c_loopcnt], al
.back:
        mov     al, [si + c_looprow]
        mov     [mt_pbrk], al
        mov     byte [mt_pbflag], 1
        ret

; E9x on the first tick: a retrigger there only without a note
e_retrig:
        test    al, al
        jz      .r
        cmp     byte [si + c_note], 0
        je      retrig
.r:
        ret

; EC0 cuts at once
e_cut:
        test    al, al
        jz      setvol
        ret

; EEx: the row x more times (not when a delay runs)
e_pdelay:
        cmp     byte [mt_pdel2], 0
        jne     .r
        inc     al
        mov     [mt_pdel], al
.r:
        ret

; Exy on a later tick: E9x retrigger, ECx cut, EDx delayed note
fx_ext:
        mov     dl, ah
        shr     dl, 4
        and     ah, 0Fh
        cmp     dl, 9
        je      .retrig
        cmp     ah, [mt_count]
        jne     .r
        xor     al, al
        cmp     dl, 0Ch
        je      setvol
        cmp     dl, 0Dh
        jne     .r
        cmp     byte [si + c_note], 0
        jne     trigger
.r:
        ret
.retrig:
        test    ah, ah
        jz      .r
        mov     dl, ah
        movzx   ax, byte [mt_count]
        div     dl
        test    ah, ah
        jz      retrig
        ret

; 0xy: the note, + x, + y semitones on the ticks in turn
fx_arp:
        test    ah, ah
        jz      .r
        mov     dl, ah
        movzx   ax, byte [mt_count]
        mov     cl, 3
        div     cl
        cmp     ah, 1
        jb      .r
        je      .x
        and     dl, 0Fh
        jmp     .go
.x:
        shr     dl, 4
.go:
        mov     bx, [si + c_period]
        call    find_note
        movzx   dx, dl
        sub     cx, [arpcut]
        jns     .cap
        xor     cx, cx
.cap:
        cmp     dx, cx
        jbe     .in
        mov     dx, cx
.in:
        add     di, dx
        add     di, dx
        mov     ax, [di]
        mov     [si + c_outper], ax
.r:
        ret

; 1xx, E1x: period down to perlo
fx_up:
        movzx   dx, ah
        mov     ax, [si + c_period]
        sub     ax, dx
        cmp     ax, [perlo]
        jge     setper
        mov     ax, [perlo]
        jmp     setper

; 2xx, E2x: period up to perhi
fx_down:
        movzx   dx, ah
        mov     ax, [si + c_period]
        add     ax, dx
        cmp     ax, [perhi]
        jbe     setper
        mov     ax, [perhi]
setper:
        mov     [si + c_period], ax
        mov     [si + c_outper], ax
        ret

; 3xx: toward the target by xx (0: the last speed)
fx_tone:
        test    ah, ah
        jz      tone
        mov     [si + c_pspeed], ah
tone:
        mov     dx, [si + c_target]
        test    dx, dx
        jz      .r
        movzx   cx, byte [si + c_pspeed]
        mov     bx, [si + c_period]
        cmp     bx, dx
        jg      .down
        add     bx, cx
        cmp     bx, dx
        jl      .set
        jmp     .hit
.down:
        sub     bx, cx
        cmp     bx, dx
        jg      .set
.hit:
        mov     bx, dx
        mov     word [si + c_target], 0
.set:
        mov     [si + c_period], bx
        mov     [si + c_outper], bx
        cmp     byte [si + c_gliss], 0
        je      .r
        call    find_note               ; glissando: whole semitones
        mov     ax, [di]
        mov     [si + c_outper], ax
.r:
        ret

; 5xy, 6xy: tone portamento or vibrato going on, and a volume slide
fx_tonevol:
        push    ax
        call    tone
        pop     ax
        jmp     fx_vol
fx_vibvol:
        push    ax
        call    vib
        pop     ax
        jmp     fx_vol

; 4xy: vibrato, speed x, depth y (0: the last one)
fx_vib:
        lea     bx, [si + c_vibcmd]
        call    osc_param
vib:
        lea     bx, [si + c_vibcmd]
        mov     cl, 7
        call    osc
        add     ax, [si + c_period]
        mov     [si + c_outper], ax
        ret

; 7xy: tremolo
fx_trem:
        lea     bx, [si + c_trecmd]
        call    osc_param
        mov     cl, 6
        call    osc
        movzx   dx, byte [si + c_vol]
        add     ax, dx
        jns     .p
        xor     ax, ax
.p:
        cmp     ax, 64
        jbe     .s
        mov     al, 64
.s:
        mov     [si + c_outvol], al
        ret

; Axy: volume up by x, or else down by y
fx_vol:
        mov     dl, ah
        shr     dl, 4
        jnz     vol_up
        mov     dl, ah
        and     dl, 0Fh
vol_down:
        mov     al, [si + c_vol]
        sub     al, dl
        jnc     setvol
        xor     al, al
        jmp     setvol
vol_up:
        mov     al, [si + c_vol]
        add     al, dl
        jmp     clampvol

; BX -> an oscillator (speed and depth, position, waveform), AH = the
; parameter: its non-zero halves kept
osc_param:
        mov     al, [bx]
        test    ah, 0Fh
        jz      .hi
        and     al, 0F0h
        mov     dl, ah
        and     dl, 0Fh
        or      al, dl
.hi:
        test    ah, 0F0h
        jz      .s
        and     al, 0Fh
        mov     dl, ah
        and     dl, 0F0h
        or      al, dl
.s:
        mov     [bx], al
        ret

; BX -> an oscillator, CL = shift -> AX = wave * depth >> CL, signed; the
; position moves on.  Waveforms: 0 sine, 1 ramp down, 2 and 3 square.
osc:
        mov     dl, [bx + 1]
        mov     al, dl
        shr     al, 2
        and     ax, 1Fh
        mov     ch, [bx + 2]
        and     ch, 3
        jz      .sine
        shl     al, 3
        dec     ch
        jnz     .square
        test    dl, dl
        js      .v
        not     al
        jmp     .v
.square:
        mov     al, 255
        jmp     .v
.sine:
        mov     di, ax
        mov     al, [vib_sine + di]
.v:
        mov     ch, [bx]
        and     ch, 0Fh
        mul     ch
        shr     ax, cl
        test    dl, dl
        jns     .p
        neg     ax
.p:
        mov     ch, [bx]
        shr     ch, 2
        and     ch, 3Ch
        add     [bx + 1], ch
        ret
