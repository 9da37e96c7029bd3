/*
 * Generates the stock filter classes from one macro, which is undefined again at the end so that
 * it does not leak into including files.
 */
#pragma once

#include "editor/tools/filter/QVDefaultEmptyFilter.h"

// The thirteen stock filters. They add nothing: their class name alone selects their row of the filter table.
#define QV_DEFAULT_FILTER(Name)                                                                                        \
    class Name : public QVDefaultEmptyFilter {                                                                         \
        QV_OBJECT(Name, QVDefaultEmptyFilter)                                                                          \
    };

// A name added here also needs a registerClass line in qvRegisterFilterToolClasses and a row with
// the same className in kFilterRows; without the row the class reports itself unavailable.
QV_DEFAULT_FILTER(QVDefaultLinearFilter)
QV_DEFAULT_FILTER(QVDefaultVignetteFilter)
QV_DEFAULT_FILTER(QVDefaultInstantFilter)
QV_DEFAULT_FILTER(QVDefaultProcessFilter)
QV_DEFAULT_FILTER(QVDefaultTransferFilter)
QV_DEFAULT_FILTER(QVDefaultSepiaFilter)
QV_DEFAULT_FILTER(QVDefaultChromeFilter)
QV_DEFAULT_FILTER(QVDefaultFadeFilter)
QV_DEFAULT_FILTER(QVDefaultCurveFilter)
QV_DEFAULT_FILTER(QVDefaultTonalFilter)
QV_DEFAULT_FILTER(QVDefaultNoirFilter)
QV_DEFAULT_FILTER(QVDefaultMonoFilter)
QV_DEFAULT_FILTER(QVDefaultInvertFilter)

#undef QV_DEFAULT_FILTER
