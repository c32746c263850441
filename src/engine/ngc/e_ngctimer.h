// The console timer: timer records stamped from the OS time base.
#pragma once

#include "threads/e_timer.h"

class ENgcTimer : public ETimer {
public:
    ENgcTimer();
    ~ENgcTimer() override;
    void Start() override {}
    void Update() override {}
    void Reset(ETimerRecord* record) override;
    f32  Elapsed(ETimerRecord* record) override;
    f32  ElapsedAgain(ETimerRecord* record) override { return Elapsed(record); }
};
