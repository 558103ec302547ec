/*
 * Ends a feeder's watch by calling kill_watchable on destruction.
 */
#include "pallwick/common/src/trees/ZPFeeder.h"

ZPFeeder::~ZPFeeder()
{
    kill_watchable();
}
