#pragma once
// The temporary-folder helpers moved to tests/support/TempFolder.h so every
// test program can use them; this name stays for the tests that include it.

#include "support/TempFolder.h"

namespace storage_test {
using testing_support::ReadText;
using testing_support::TempFolder;
using testing_support::WriteText;
}  // namespace storage_test
