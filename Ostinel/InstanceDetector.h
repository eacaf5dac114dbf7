// The running-instance detector: an installer asks it, by exit code, whether the main program runs.
#pragma once

#include <string>

// 1 when the main program runs, 0 when it does not or when the processes cannot be read.
int InstanceDetectorMain();

// 1 when a process of the tree at procRoot runs an executable whose file name is exactly name
// (case-sensitive, the whole name); 0 otherwise. A process whose executable cannot be read (another
// user's, or one that has just ended) is skipped.
int FindProcessByName(const std::u16string &name, const std::string &procRoot = "/proc");
