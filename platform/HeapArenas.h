#pragma once
// The process's heap gives back what the program frees. By default the C
// library gives threads arenas of their own, up to eight per core, and keeps
// large blocks in them once one such block has been freed; the capture and
// recording threads, started anew at every start of capture, recording or
// mode switch, then leave the memory they freed spread over many arenas,
// where it stays resident and grows with every start.
//
// LimitHeapArenas: two arenas, so that the next start uses the memory the
// one before freed, and large blocks (frames, encoder pictures) mapped one
// by one and given back when freed. Called once, first thing in main,
// before any thread is started.
void LimitHeapArenas();

// Gives the pages of freed heap memory back to the system: after a
// recording's file is finished, the encoder's and muxer's buffers would
// otherwise stay resident. Takes moments; never on the window's thread.
void ReturnFreeHeap();
