/*
 * Gives emoticon views an active-view state of their own.
 */
#pragma once

#include "editor/tools/sticker/QVStickerTypeView.h"

class QVEmoticonView : public QVStickerTypeView {
    QV_OBJECT(QVEmoticonView, QVStickerTypeView)
public:
    static void setActiveEmoticonView(const std::shared_ptr<QVEmoticonView>& view) { setActiveView(s_state, view); }
    static std::shared_ptr<QVEmoticonView> activeView()
    {
        return std::static_pointer_cast<QVEmoticonView>(s_state.activeView);
    }
    static const ClassState& state() { return s_state; }

protected:
    ClassState& classState() const override { return s_state; }

private:
    /* Static, so all emoticon views share it, while the other sticker classes each declare their
       own. */
    static inline ClassState s_state;
};
