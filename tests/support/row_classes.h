#pragma once
// The rows' main controls, answered from a map as the control registry would answer them.
#include "core/design_context.h"

#include <QByteArray>

#include <map>

class RowClasses : public RowControls {
public:
    QByteArray main_control_class(int row) const override
    {
        auto it = classes.find(row);
        return it == classes.end() ? QByteArray() : it->second;
    }
    int32_t main_control_module_id(int) const override { return 0; }
    std::map<int, QByteArray> classes;
};
