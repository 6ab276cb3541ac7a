#pragma once

namespace platform {

// SQLite writes each journal frame of a WAL database as two writes, a header
// and a page, and a transaction's frames one after the other: on a real disk
// each write costs a system call. This file system layer, over SQLite's
// default one, holds such a run of frames and hands it to the kernel in one
// write when the commit frame's page is written, so that the commit's result
// is that write's: a full disk fails the commit as before. A write anywhere
// else (a page written again in its place, headers written again with new
// checksums), and anything else done with the journal (a read, a sync, a
// look at its size), writes what is held first. Other files go straight
// through.
//
// Its name for sqlite3_open_v2, registered on the first call; none when it
// cannot be, and the default serves.
const char* CoalescedWalVfs();

}  // namespace platform
