/*
 * Rings the desktop bell through QApplication::beep().
 */
#include "app/platform/DesktopBeep.h"

#include <QApplication>

void DesktopBeep::beep()
{
    QApplication::beep();
}
