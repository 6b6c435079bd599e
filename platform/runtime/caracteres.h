// Character service of the runtime stand-in.
#pragma once
#include <atomic>

#include "foundation/services.h"

namespace qxrt {

// Case flags of the comparisons, as the Windows string comparison reads them.
constexpr unsigned kIgnoreCasse = 1;
constexpr unsigned kIgnoreAccents = 2;

char16_t wcMajuscule(char16_t c);
char16_t wcMinuscule(char16_t c);
char16_t wcSansAccent(char16_t c); // accented Latin letter to its base letter

class CServiceCaracteres final : public IServiceCaracteres {
public:
    int nGetLangue() override { return m_nLangue.load(); }
    int nGetCodePage() override { return m_nCodePage.load(); }
    int nCompare(DWORD dwFlags, const char16_t* psz1, int n1, const char16_t* psz2, int n2) override;
    int nCompareLocale(DWORD dwLocale, DWORD dwFlags, const char16_t* psz1, int n1, const char16_t* psz2,
                       int n2) override;
    int nConvertit(DWORD dwMode, char16_t* pszDest, int nTailleDest, const char16_t* pszSource,
                   int nSource) override;
    int nConvertitLocale(DWORD dwLocale, DWORD dwMode, char16_t* pszDest, int nTailleDest,
                         const char16_t* pszSource, int nSource) override;

    void vFixeCodePage(int n) { m_nCodePage = n; }
    void vFixeLangue(int n) { m_nLangue = n; }

private:
    std::atomic<int> m_nCodePage{1252};
    std::atomic<int> m_nLangue{0};
};

CServiceCaracteres& clServiceCaracteres();

} // namespace qxrt
