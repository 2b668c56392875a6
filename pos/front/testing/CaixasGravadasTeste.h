#pragma once
// The message boxes and the printer layer's windows of a test recorded
// instead of shown: the boxes answered from a script, their texts listed.
// A fixture takes it as its base after its own, so both are made before the
// fixture's members and gone after them.
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/ScriptedMessageBox.h"
#include "printer/core/testing/JanelasGravadas.h"

class CCaixasGravadasTeste {
protected:
    // The texts of the boxes shown so far, in order.
    std::vector<std::string> Caixas() {
        std::vector<std::string> r;
        for (const auto& c : m_caixas->shown()) r.push_back(c.text);
        return r;
    }

    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend m_escopo{m_caixas};
    std::shared_ptr<CJanelasGravadas> m_janelas = std::make_shared<CJanelasGravadas>();
    CJanelasSubstitutas m_usoJanelas{m_janelas};
};
