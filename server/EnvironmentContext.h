#pragma once
// Which platform a build talks to; only labels the login window's caption.

#include <QtGlobal>

enum TeServeur : quint8
{
    tsDev = 0,
    tsPreprod = 1,
    tsDemo = 2,
    tsProd = 3
};
