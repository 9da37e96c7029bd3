/*
 * Keeps the active view of this sticker kind in a state of its own.
 */
#pragma once

#include "editor/tools/sticker/QVStickerTypeView.h"

class QVCustomStickersView : public QVStickerTypeView {
    QV_OBJECT(QVCustomStickersView, QVStickerTypeView)
public:
    static void setActiveCustomStickersView(const std::shared_ptr<QVCustomStickersView>& view)
    {
        setActiveView(s_state, view);
    }
    static std::shared_ptr<QVCustomStickersView> activeView()
    {
        /* The unchecked cast relies on this state holding only views of this class. */
        return std::static_pointer_cast<QVCustomStickersView>(s_state.activeView);
    }
    static const ClassState& state() { return s_state; }

protected:
    /* Lets base class code reach the static state below through an instance. */
    ClassState& classState() const override { return s_state; }

private:
    static inline ClassState s_state;
};
