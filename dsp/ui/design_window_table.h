#pragma once
// The design-window table: 0..3 the DSP edit windows of a BRIX system, 4 the design window of
// a single-processor design, 5 the Machine Deployment window. The shell owns it; the windows
// that open and close design windows fill it.
#include <array>

class QWidget;
class TDSPDForm;

constexpr int kDesignWindowSlots = 6;
constexpr int kSingleDesignSlot = 4;
constexpr int kDeploymentSlot = 5;

class DesignWindowTable {
public:
    QWidget* slot(int index) const
    {
        return index >= 0 && index < kDesignWindowSlots ? slots_[static_cast<std::size_t>(index)] : nullptr;
    }
    void set_slot(int index, QWidget* window)
    {
        if (index >= 0 && index < kDesignWindowSlots)
            slots_[static_cast<std::size_t>(index)] = window;
    }
    // The window of a single-processor design (slot 4) as a design window, or null.
    TDSPDForm* current() const;
    // Slots 0..3 and 5 := null (slot 4 kept), as when the main window is first shown.
    void reset_document_slots()
    {
        for (int i = 0; i < kDesignWindowSlots; ++i)
            if (i != kSingleDesignSlot)
                slots_[static_cast<std::size_t>(i)] = nullptr;
    }

private:
    std::array<QWidget*, kDesignWindowSlots> slots_{};
};
