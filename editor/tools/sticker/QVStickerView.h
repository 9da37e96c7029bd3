/*
 * Gives this sticker class its own static state, to which classState() directs the shared base
 * code.
 */
#pragma once

#include "editor/tools/sticker/QVStickerTypeView.h"

class QVStickerView : public QVStickerTypeView {
    QV_OBJECT(QVStickerView, QVStickerTypeView)
public:
    static void setActiveStickerView(const std::shared_ptr<QVStickerView>& view) { setActiveView(s_state, view); }
    static std::shared_ptr<QVStickerView> activeView()
    {
        /* The cast holds because the setter accepts no other type and the base activates views of
           the same class. */
        return std::static_pointer_cast<QVStickerView>(s_state.activeView);
    }
    static const ClassState& state() { return s_state; }

protected:
    ClassState& classState() const override { return s_state; }

private:
    static inline ClassState s_state;
};
