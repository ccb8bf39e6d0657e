#pragma once

// The fixed pauses of the save and restart sequences: the front end's wait, during
// which a window stays alive, or a plain sleep when a front end lends none.

#include <QThread>

#include <functional>

inline void Pause(const std::function<void(quint32 ms)> &wait, quint32 ms) {
  if (wait)
    wait(ms);
  else
    QThread::msleep(ms);
}
