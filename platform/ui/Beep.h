#pragma once

namespace platform {

// Sounds the system's beep: the answer to an action that cannot be done.
void beep();

// Counts the beeps while it lives instead of sounding them, for tests. The
// newest recorder counts; the previous one comes back when it ends.
class BeepRecorder {
public:
    BeepRecorder();
    ~BeepRecorder();
    BeepRecorder(const BeepRecorder&) = delete;
    BeepRecorder& operator=(const BeepRecorder&) = delete;

    int count() const { return count_; }

private:
    friend void beep();
    int count_ = 0;
    BeepRecorder* previous_;
};

} // namespace platform
