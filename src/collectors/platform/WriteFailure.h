#pragma once

// Why the file call that just failed failed, as far as the system says:
// read at once, before another call changes it.
enum class WriteFailure { Other, NoSpace, NoPermission, NoFolder };

WriteFailure lastWriteFailure();
