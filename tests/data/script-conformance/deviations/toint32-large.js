// ToInt32 gives 0 from 2^63 on.
out(1e20 | 0);
out(-1e20 | 0);
