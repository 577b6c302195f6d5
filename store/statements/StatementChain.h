#pragma once
#include <string>

#include "QueryRunner.h"

// The statements of one write that is kept whole or not at all: they run
// one after another until one fails, whose code is kept; the later ones are
// skipped, since the caller rolls the whole write back.
class StatementChain {
public:
    // Runs the query (RunQueryReportingFailure) unless an earlier statement
    // failed; true while none has.
    bool Run(const std::wstring& query, RowCallback callback = nullptr, void* context = nullptr) {
        return Take(m_code == 0 ? RunQueryReportingFailure(query, callback, context) : m_code);
    }
    // Takes the code of statements run elsewhere (0: written); true while
    // none has failed.
    bool Take(int code) {
        if (m_code == 0) m_code = code;
        return m_code == 0;
    }
    // 0, or the code of the first statement that failed.
    int Code() const { return m_code; }

private:
    int m_code = 0;
};
