/*
 * Keeps the signature blocks (left, centre, right) that reports print for each entity, stored as
 * one XML document in the database. CdsAssinatura holds the records in memory: a load first
 * imports a waiting file, then parses the stored document again only when its row version differs
 * from the one last read. Records and packets are converted in both directions by a pair of
 * functions that must agree on field names. At print time VerificaAssinatura loads, looks up the
 * entity and may send the user to the configuration window, and vincularAssinaturas puts the
 * result on the report. DefinicaoAssinaturas serves that window: open, choose an entity, choose
 * roles, confirm. Entity codes are compared as text, so they go through normalizarCodigoEmpresa
 * first.
 */
#include "framework/saidas/assinaturas.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "base/erros.h"
#include "base/texto.h"
#include "framework/impressao/interacao.h"
#include "framework/impressao/layout_comum.h"
#include "framework/saidas/arquivos_xml.h"

namespace ensino::framework {

namespace fs = std::filesystem;

namespace {

// Indexed by block number and joined to "FAZ_", "NOME_", "CARGO_", "CPF_" and "TIPO_" to form
// field names. Changing a suffix or the order would make stored documents read differently.
constexpr std::array<const char*, 3> kSufixoBloco = {"ESQUERDA", "CENTRO", "DIREITA"};
// TABEMPRESA column suffixes per role (index as kPapeis).
constexpr std::array<const char*, 6> kSufixoPapel = {"",      "AUTORID", "CONT",
                                                     "TESOU", "ORDENA",  "FINAN"};
// Index of "CONT" in kSufixoPapel, the one role whose CARGO_ column has a longer suffix (see
// escolherPapel).
constexpr int kPapelContador = 2;

CampoPacote campoTexto(std::string nome, int largura) {
    return CampoPacote{std::move(nome), "string", largura, 0, {}, false};
}
CampoPacote campoLogico(std::string nome) {
    return CampoPacote{std::move(nome), "boolean", 0, 0, {}, false};
}
CampoPacote campoInteiro(std::string nome) {
    return CampoPacote{std::move(nome), "i4", 0, 0, {}, false};
}

// Empty text is stored as Null, and lerTexto turns Null back into empty text, so the round trip
// loses nothing. The width must match the one declared for the field in pacoteAssinaturas.
ValorPacote textoOuNulo(const std::string& s, size_t largura) {
    if (s.empty()) return std::nullopt;
    return db::limitarCaracteres(s, largura);
}

ValorPacote logico(bool b) {
    return std::string(b ? "TRUE" : "FALSE");
}

// A field the packet lacks, a row shorter than the field list and a Null value all read as empty
// text, so callers need no checks of their own.
std::string lerTexto(const PacoteDados& p, const std::vector<ValorPacote>& linha,
                     const std::string& nome) {
    const int i = p.indice(nome);
    if (i < 0 || static_cast<size_t>(i) >= linha.size() || !linha[i]) return {};
    return *linha[i];
}

// Accepts TRUE in any letter case, or "1"; anything else, a missing field included, is false.
bool lerLogico(const PacoteDados& p, const std::vector<ValorPacote>& linha,
               const std::string& nome) {
    std::string v = lerTexto(p, linha, nome);
    for (auto& c : v) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return v == "TRUE" || v == "1";
}

// Leading digits are enough: "3x" reads as 3. Empty text, text that does not start with a number
// and a value too large for int give 0.
int lerInteiro(const PacoteDados& p, const std::vector<ValorPacote>& linha,
               const std::string& nome) {
    const std::string v = base::aparado(lerTexto(p, linha, nome));
    int r = 0;
    const auto res = std::from_chars(v.data(), v.data() + v.size(), r);
    return res.ec == std::errc() ? r : 0;
}

}  // namespace

// Rows are positional, so the values below must be pushed in exactly the order of the fields
// declared here. That order is not uniform: FAZ_DIREITA comes after the three TIPO_ fields, not
// with the rest of the right block. Each row ends up with 17 values, one per field.
PacoteDados pacoteAssinaturas(const std::vector<RegistroAssinatura>& registros) {
    PacoteDados p;
    p.campos.push_back(campoTexto("COD_EMPRESA", 6));
    for (int b : {kEsquerda, kCentro}) {
        const std::string s = kSufixoBloco[b];
        p.campos.push_back(campoLogico("FAZ_" + s));
        p.campos.push_back(campoTexto("NOME_" + s, 200));
        p.campos.push_back(campoTexto("CARGO_" + s, 200));
        p.campos.push_back(campoTexto("CPF_" + s, 20));
    }
    p.campos.push_back(campoTexto("NOME_DIREITA", 200));
    p.campos.push_back(campoTexto("CARGO_DIREITA", 200));
    p.campos.push_back(campoTexto("CPF_DIREITA", 20));
    for (const char* s : kSufixoBloco) p.campos.push_back(campoInteiro(std::string("TIPO_") + s));
    p.campos.push_back(campoLogico("FAZ_DIREITA"));
    p.campos.push_back(campoTexto("CODLO", 6));

    for (const auto& r : registros) {
        std::vector<ValorPacote> l;
        l.push_back(textoOuNulo(r.codEmpresa, 6));
        for (int b : {kEsquerda, kCentro}) {
            const auto& bl = r.blocos[b];
            l.push_back(logico(bl.faz));
            l.push_back(textoOuNulo(bl.nome, 200));
            l.push_back(textoOuNulo(bl.cargo, 200));
            l.push_back(textoOuNulo(bl.cpf, 20));
        }
        const auto& dir = r.blocos[kDireita];
        l.push_back(textoOuNulo(dir.nome, 200));
        l.push_back(textoOuNulo(dir.cargo, 200));
        l.push_back(textoOuNulo(dir.cpf, 20));
        for (const auto& bl : r.blocos) l.push_back(std::to_string(bl.tipo));
        l.push_back(logico(dir.faz));
        l.push_back(textoOuNulo(r.codlo, 6));
        p.linhas.push_back(std::move(l));
    }
    return p;
}

// Fields are found by name, so their order in the packet does not matter here; missing ones come
// out as empty, false or 0.
std::vector<RegistroAssinatura> registrosAssinaturas(const PacoteDados& p) {
    std::vector<RegistroAssinatura> r;
    for (const auto& linha : p.linhas) {
        RegistroAssinatura reg;
        reg.codEmpresa = lerTexto(p, linha, "COD_EMPRESA");
        for (int b = 0; b < 3; ++b) {
            const std::string s = kSufixoBloco[b];
            auto& bl = reg.blocos[b];
            bl.faz = lerLogico(p, linha, "FAZ_" + s);
            bl.nome = lerTexto(p, linha, "NOME_" + s);
            bl.cargo = lerTexto(p, linha, "CARGO_" + s);
            bl.cpf = lerTexto(p, linha, "CPF_" + s);
            bl.tipo = lerInteiro(p, linha, "TIPO_" + s);
        }
        reg.codlo = lerTexto(p, linha, "CODLO");
        r.push_back(std::move(reg));
    }
    return r;
}

// Gives the one spelling under which entity codes are stored and compared: "7", "0007" and " 7 "
// all become "7". Blank, non-numeric or out of 32-bit range codes throw ErroConversao.
std::string normalizarCodigoEmpresa(std::string_view codigo) {
    std::string s = base::aparado(codigo);
    const std::string original = s;
    if (s.size() < 4) s.insert(0, 4 - s.size(), '0');
    long long v = 0;
    const char* ini = s.data();
    if (*ini == '+') ++ini;
    const auto res = std::from_chars(ini, s.data() + s.size(), v);
    // The unpadded text is tested for emptiness because padding turns "" into "0000", which would
    // parse as 0. Comparing res.ptr with the end rejects trailing characters, as in "12A4".
    if (original.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size() ||
        v > 2147483647LL || v < -2147483648LL)
        throw base::ErroConversao("'" + original + "' não é um valor inteiro válido",
                                  base::ErroConversao::Tipo::Numero);
    return std::to_string(v);
}

fs::path arquivoAssinaturas(const std::string& pastaDados) {
    // The folder and the name are joined as plain text, so pastaDados must end with a separator.
    // An empty folder gives a bare name, which the import ignores, leaving just the stored
    // document.
    return fs::path(pastaDados + kDocumentoAssinaturas);
}

// --- CdsAssinatura -----------------------------------------------------------------------

std::optional<std::string> faltaNoLeiauteAssinaturas(const PacoteDados& pacote) {
    // The TIPO_ fields are not demanded, since lerInteiro reads a missing one as 0. A packet
    // without CPF_CENTRO and CODLO is refused with a text ending in "CPF_CENTRO, CODLO".
    std::vector<std::string> campos{"COD_EMPRESA"};
    for (const char* s : kSufixoBloco)
        for (const char* c : {"FAZ_", "NOME_", "CARGO_", "CPF_"})
            campos.push_back(c + std::string(s));
    campos.emplace_back("CODLO");
    std::string faltam;
    for (const auto& c : campos)
        if (!pacote.temCampo(c)) faltam += (faltam.empty() ? "" : ", ") + c;
    if (faltam.empty()) return std::nullopt;
    return "faltam os campos das assinaturas " + faltam;
}

CdsAssinatura::CdsAssinatura(db::Conexao& conexao, fs::path arquivo)
    : conexao_(&conexao), arquivo_(std::move(arquivo)) {}

void CdsAssinatura::importar() {
    // A file refused before and untouched since is neither read again nor told again.
    std::error_code erro;
    // Size and modification time stand for the file's content. Without a state the comparison
    // below is skipped and the import is tried.
    std::optional<EstadoArquivo> estado;
    if (arquivo_.has_parent_path() && fs::is_regular_file(arquivo_, erro)) {
        const auto tamanho = fs::file_size(arquivo_, erro);
        const auto alteracao = fs::last_write_time(arquivo_, erro);
        if (!erro) estado = EstadoArquivo{tamanho, alteracao};
    }
    if (estado && recusado_ && *estado == *recusado_) return;
    try {
        importarArquivoXml(*conexao_, arquivo_, faltaNoLeiauteAssinaturas);
        recusado_.reset();
    } catch (const ArquivoXmlInvalido& e) {
        // Only a refusal of the content is remembered. Database and rename failures pass through
        // to the caller and leave recusado_ as it was, so the next load tries again.
        recusado_ = estado;
        avisos_.push_back(e.what());
    }
}

void CdsAssinatura::carregar() {
    avisos_.clear();
    importar();
    // The version is taken before the document is read: if the row changes in between, the older
    // version is recorded and the next load reads again.
    const auto versao = versaoDocumentoXml(*conexao_, arquivo_);
    if (!versao || versao != versaoLida_) {
        // Forgotten before reading, so that a database failure in lerDocumentoXml cannot leave a
        // version paired with records that were never loaded.
        versaoLida_.reset();
        lidos_.clear();
        ilegivel_.reset();
        ilegivelAvisado_ = false;
        if (versao) ++leituras_;
        try {
            auto pacote = lerDocumentoXml(*conexao_, arquivo_);
            if (pacote) lidos_ = registrosAssinaturas(*pacote);
        } catch (const base::ErroConversao& e) {
            ilegivel_ = e.what();
        }
        // Recorded even when the document was unreadable: later loads then throw the kept text
        // below without parsing the same row again.
        versaoLida_ = versao;
    }
    if (ilegivel_) throw base::ErroConversao(*ilegivel_);
    // registros_ is a working copy. abrirVazio and fechar clear only it, so a later load of an
    // unchanged version refills it from lidos_.
    registros_ = lidos_;
    aberto_ = true;
}

// True once per unreadable reading; carregar clears the mark when it reads the document again.
bool CdsAssinatura::avisarIlegivel() {
    if (!ilegivel_ || ilegivelAvisado_) return false;
    ilegivelAvisado_ = true;
    return true;
}

void CdsAssinatura::abrirVazio() {
    registros_.clear();
    aberto_ = true;
}

void CdsAssinatura::fechar() {
    registros_.clear();
    aberto_ = false;
}

std::optional<RegistroAssinatura> CdsAssinatura::localizar(std::string_view codEmpresa,
                                                           std::string_view codlo) const {
    for (const auto& r : registros_)
        if (r.codEmpresa == codEmpresa && r.codlo == codlo) return r;
    return std::nullopt;
}

void CdsAssinatura::gravar(const RegistroAssinatura& registro) {
    // The whole document is rewritten from this list, so records not loaded in registros_ are not
    // kept. Working on a copy leaves the memory as it was if the save throws.
    auto novos = registros_;
    auto it = std::find_if(novos.begin(), novos.end(), [&](const RegistroAssinatura& r) {
        return r.codEmpresa == registro.codEmpresa && r.codlo == registro.codlo;
    });
    if (it != novos.end())
        *it = registro;
    else
        novos.push_back(registro);
    SAVE_XML_DB(*conexao_, pacoteAssinaturas(novos), arquivo_);
    registros_ = std::move(novos);
    aberto_ = true;
    versaoLida_.reset();  // the row changed: the next load reads it
}

// --- VerificaAssinatura ------------------------------------------------------------------

std::string perguntaSemAssinatura(const std::string& codigoNormalizado) {
    return "Relatório sem Assinatura definida para a Entidade: \"" + codigoNormalizado +
           "\" \rDeseja definir as assinaturas agora?\r\rObs.: Caso escolha \"NÃO\" o relatório "
           "será apresentado sem as assinaturas.";
}

std::string avisoAssinaturasIlegiveis(const std::string& causa) {
    return std::string("As assinaturas gravadas no banco (") + kDocumentoAssinaturas +
           ") não puderam ser lidas: " + causa +
           "\rO relatório sai sem assinaturas. Defina-as novamente em \"Configurar "
           "Assinaturas\".";
}

AssinaturasRelatorio VerificaAssinatura(CdsAssinatura& cds, std::string_view codEmp,
                                        Interacao& interacao) {
    std::optional<std::string> ilegivel;
    try {
        cds.carregar();
    } catch (const base::ErroConversao& e) {
        // One unreadable document must not stop every print: nothing is deleted, the print
        // goes without signatures.
        cds.abrirVazio();
        ilegivel = e.what();
    }
    for (const auto& a : cds.avisos()) interacao.mensagem(a, "Atenção", Icone::Aviso);
    if (ilegivel) {
        if (cds.avisarIlegivel())
            interacao.mensagem(avisoAssinaturasIlegiveis(*ilegivel), "Atenção", Icone::Aviso);
        return {};
    }
    // Must come before the normalization, which throws on a blank code.
    if (base::aparado(codEmp).empty() || !cds.aberto()) return {};
    const std::string codigo = normalizarCodigoEmpresa(codEmp);
    // The unit is not compared here: the first record of the entity is taken, whatever its codlo.
    for (const auto& r : cds.registros())
        if (r.codEmpresa == codigo) return {true, r};
    if (interacao.pergunta(perguntaSemAssinatura(codigo), kTituloDefinirAssinaturas, false)) {
        interacao.configurarAssinaturas(codigo);
        // The print goes on with what the window just stored; nothing stored: without them.
        try {
            cds.carregar();
        } catch (const base::ErroConversao&) {
            cds.abrirVazio();
            return {};
        }
        if (auto r = cds.localizar(codigo)) return {true, r};
        return {};
    }
    // The user chose to print without signatures: the check counts as done, but there is no record
    // to show.
    return {true, std::nullopt};
}

bool CdsAssinatura::vincular(report::Relatorio& relatorio, const std::string& entidade,
                             Interacao& interacao) {
    return vincularAssinaturas(relatorio, *this, entidade, interacao);
}

bool vincularAssinaturas(report::Relatorio& relatorio, CdsAssinatura& cds, std::string_view codEmp,
                         Interacao& interacao) {
    const AssinaturasRelatorio a = VerificaAssinatura(cds, codEmp, interacao);
    for (int b = 0; b < 3; ++b) {
        // mostra must be false when there is no record, because the next line dereferences it.
        if (!a.mostra(static_cast<Bloco>(b))) continue;
        const auto& bl = a.registro->blocos[b];
        mostrarRegiaoAssinatura(relatorio, b, bl.nome, bl.cargo, bl.cpf);
    }
    return a.verificada;
}

// --- DefinicaoAssinaturas ----------------------------------------------------------------

std::optional<std::string> problemaCpf(std::string_view digitos) {
    // Expects digits without punctuation. The length test also guards the digitos[0] used below.
    if (digitos.size() != 11 ||
        !std::all_of(digitos.begin(), digitos.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "deve ter 11 dígitos (000.000.000-00)";
    // Needs its own test because eleven equal digits satisfy both check digits.
    if (std::all_of(digitos.begin(), digitos.end(), [&](char c) { return c == digitos[0]; }))
        return "os 11 dígitos são iguais";
    // Each check digit: the weighted sum of the digits before it, modulo 11.
    for (std::size_t n = 9; n <= 10; ++n) {
        // Weights fall from n + 1 to 2. For 12345678909 the first sum is 210, and 2100 % 11 is 10,
        // which the last % 10 turns into 0; the second sum is 255, and 2550 % 11 is 9.
        int soma = 0;
        for (std::size_t i = 0; i < n; ++i)
            soma += (digitos[i] - '0') * static_cast<int>(n + 1 - i);
        const int dv = soma * 10 % 11 % 10;
        if (digitos[n] - '0' != dv) return "os dígitos verificadores não conferem";
    }
    return std::nullopt;
}

DefinicaoAssinaturas::DefinicaoAssinaturas(CdsAssinatura& cds, db::Conexao& conexao)
    : cds_(&cds), conexao_(&conexao) {}

std::vector<std::string> DefinicaoAssinaturas::abrir() {
    std::vector<std::string> itens;
    {
        auto t = conexao_->iniciar();
        db::Comando c(t, "SELECT EMPRESA, NOME FROM TABEMPRESA ORDER BY EMPRESA");
        c.executar();
        while (c.proxima()) {
            // The consolidated entry goes first, and only when the table has at least one entity;
            // an empty table gives an empty list.
            if (itens.empty()) itens.emplace_back(kConsolidado);
            itens.push_back(c.texto(0).value_or("") + " - " + c.texto(1).value_or(""));
        }
        t.commit();
    }
    varCodEmp_ = "0";
    cds_->carregar();
    return itens;
}

std::string DefinicaoAssinaturas::codigoDoItem(std::string_view item) {
    // Cuts at the first " - ", so a name with its own dash does no harm: "0012 - A - B" gives
    // "12".
    const auto p = item.find(" - ");
    return normalizarCodigoEmpresa(p == std::string_view::npos ? item : item.substr(0, p));
}

void DefinicaoAssinaturas::escolherEntidade(std::string_view item) {
    // An invalid item throws before the assignment, so the previous entity stays selected.
    varCodEmp_ = codigoDoItem(item);
    cds_->carregar();
}

RegistroAssinatura DefinicaoAssinaturas::registroAtual() const {
    if (auto r = cds_->localizar(varCodEmp_, "")) return *r;
    RegistroAssinatura vazio;
    vazio.codEmpresa = varCodEmp_;
    return vazio;
}

BlocoAssinatura DefinicaoAssinaturas::escolherPapel(Bloco bloco, int papel) const {
    // Starting point and fallback: an out-of-range role or an entity without a row returns the
    // saved block unchanged. Nothing is stored until confirmar.
    BlocoAssinatura guardado = registroAtual().blocos[bloco];
    if (papel <= 0 || papel >= static_cast<int>(kPapeis.size())) return guardado;
    auto t = conexao_->iniciar();
    // All columns are selected because naming one that the database lacks would make the statement
    // fail.
    db::Comando c(t, "SELECT * FROM TABEMPRESA WHERE EMPRESA = ?");
    c.parametro(0, varCodEmp_);
    c.executar();
    if (!c.proxima()) return guardado;
    // A column an older database lacks reads as empty.
    auto coluna = [&](const std::string& nome) -> std::string {
        for (int i = 0; i < c.colunas(); ++i) {
            std::string n = c.nomeColuna(i);
            for (auto& ch : n) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            if (n == nome) return base::aparado(c.texto(i).value_or(""));
        }
        return {};
    };
    const std::string suf = kSufixoPapel[papel];
    // Copied from the saved block so that faz keeps its value; the role replaces just the name,
    // position, CPF and type.
    BlocoAssinatura b = guardado;
    b.nome = coluna("NOME_" + suf);
    // The accountant's columns are NOME_CONT and CPF_CONT but CARGO_CONTADOR; the other roles use
    // one suffix throughout.
    b.cargo = coluna("CARGO_" + suf + (papel == kPapelContador ? "ADOR" : ""));
    b.cpf = coluna("CPF_" + suf);
    b.tipo = papel;
    t.commit();
    return b;
}

void DefinicaoAssinaturas::confirmar(RegistroAssinatura valores) {
    // The key is set here whatever the caller filled in: the chosen entity with an empty unit, the
    // same pair registroAtual looks up. gravar then replaces that record or appends it.
    valores.codEmpresa = varCodEmp_;
    valores.codlo.clear();
    cds_->gravar(valores);
}

}  // namespace ensino::framework
