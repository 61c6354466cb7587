#pragma once
// The tutorial type a row of the tutorial table counts as: the table's ids 3 to 12 are the
// tutorials 30 to 39.
inline int GetTuitionTypeByTEId(int teId) { return teId >= 3 && teId <= 12 ? teId + 27 : teId; }
