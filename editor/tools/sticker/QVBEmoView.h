/*
 * Gives this kind of sticker view its own active-view state.
 */
#pragma once

#include "editor/tools/sticker/QVStickerTypeView.h"

class QVBEmoView : public QVStickerTypeView {
    QV_OBJECT(QVBEmoView, QVStickerTypeView)
public:
    static void setActiveBEmoView(const std::shared_ptr<QVBEmoView>& view) { setActiveView(s_state, view); }
    static std::shared_ptr<QVBEmoView> activeView() { return std::static_pointer_cast<QVBEmoView>(s_state.activeView); }
    static const ClassState& state() { return s_state; }

protected:
    ClassState& classState() const override { return s_state; }

private:
    /* One state shared by all views of this class and separate from the other sticker kinds, so
       their active views do not mix. */
    static inline ClassState s_state;
};
