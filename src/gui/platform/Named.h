// Naming a widget or action as it is created, for tests and the layout settings to find it.
#pragma once

#include <QLatin1String>

// Gives `object` its object name and hands it back, so a control is made and
// named in one expression.
template <typename T>
T* named(T* object, const char* name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}
