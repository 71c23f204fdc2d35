// JBDeviceTime: the device clock in seconds.
//
// The origin is arbitrary; only differences between two readings mean
// anything (frame pacing, the task subscriber's budget, traces).
#pragma once

class JBDeviceTime {
public:
    // The performance counter divided by its frequency. 0 when the frequency
    // is not positive or the counter cannot be read.
    static double GetTimeInSeconds();
};
