#pragma once

class QVToneCurveView;

// What the curve view tells its owner: the curve changed (a drag ended, or every move when continuous, or a reset).
class QVToneCurveGridDelegate {
public:
    virtual ~QVToneCurveGridDelegate() = default;
    virtual void toneCurveDidChange(QVToneCurveView* view) = 0;
};
