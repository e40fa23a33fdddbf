/*
 * Creates a demo database file, fills it and writes the settings that lead the program to it. The
 * options are checked first, so that a refusal comes before any folder or file is made. The
 * schema, the rows and the ledger indexes then go, in that order, into a temporary file, which
 * takes the target name only once it is complete and closed. One cipher key, made for each build,
 * is used for the load and saved in the credentials file. The settings are written last, after the
 * database is in place.
 */
#include "demo/construcao.h"

#include <cctype>
#include <chrono>
#include <system_error>

#include "base/arquivos.h"
#include "base/erros.h"
#include "base/temporarios.h"
#include "db/banco.h"
#include "demo/esquema.h"
#include "demo/usuario.h"
#include "shell/ini.h"

namespace ensino::demo {

namespace fs = std::filesystem;

namespace {

// "VORA2024.FDB" inside "ARQ2024": the year, or nullopt when the path has another shape.
std::optional<int> anoDoCaminho(const fs::path& banco) {
    // Letter case is ignored in the comparison, so arq2024/vora2024.fdb is recognised too.
    auto maiusculas = [](std::string s) {
        for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    std::string arquivo = maiusculas(banco.filename().string());
    std::string pasta = maiusculas(banco.parent_path().filename().string());
    auto quatroDigitos = [](const std::string& s, size_t pos) {
        if (s.size() < pos + 4) return false;
        for (size_t i = pos; i < pos + 4; ++i)
            if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        return true;
    };
    // Twelve characters are VORA, four digits and .FDB; the exact length rules out anything extra
    // before or after.
    if (arquivo.size() != 12 || arquivo.rfind("VORA", 0) != 0 || !quatroDigitos(arquivo, 4) ||
        arquivo.substr(8) != ".FDB")
        return std::nullopt;
    // Folder and file must name the same year: ARQ2023/VORA2024.FDB counts as another shape. The
    // digits are already checked, so the conversion below cannot fail.
    if (pasta.size() != 7 || pasta.rfind("ARQ", 0) != 0 || !quatroDigitos(pasta, 3) ||
        pasta.substr(3) != arquivo.substr(4, 4))
        return std::nullopt;
    return std::stoi(arquivo.substr(4, 4));
}

// The whole file, readable by its owner only, written beside the target and renamed over it.
void gravarCredenciais(const fs::path& arquivo, const std::string& chave) {
    std::string texto =
        "; Credenciais do banco de demonstração criado por ensino-cli demo.\n"
        "; Use-as com ENSINO_CREDENCIAIS=" +
        arquivo.string() +
        "\n"
        "[ensino]\n"
        "usuario=\n"
        "senha=\n"
        "chave_cifra=" +
        chave + "\n";
    base::OpcoesGravacao o;
    // The file holds the cipher key, so the mode gives access to its owner alone.
    o.modo = 0600;
    if (base::gravarArquivoInteiro(arquivo, texto, o))
        throw base::ErroUsuario("Não foi possível gravar o arquivo de credenciais " +
                                arquivo.string() + ".");
}

}  // namespace

ResultadoBancoDemo construirBancoDemo(const OpcoesBancoDemo& o) {
    auto inicio = std::chrono::steady_clock::now();
    if (o.banco.empty()) throw base::ErroUsuario("Informe o arquivo do banco (--banco).");
    if (db::ehRemoto(o.banco.string()))
        throw base::ErroUsuario("O banco de demonstração é criado como arquivo local; \"" +
                                o.banco.string() + "\" indica um servidor.");

    ResultadoBancoDemo r;
    std::error_code ec;
    // Made absolute so that the folders derived from it do not depend on the current directory. A
    // path ending in a slash keeps an empty file name, which the check below refuses.
    r.banco = fs::absolute(o.banco, ec).lexically_normal();
    if (ec) throw base::ErroUsuario("Caminho inválido: " + o.banco.string());
    if (r.banco.filename().empty())
        throw base::ErroUsuario("Informe o nome do arquivo do banco, não uma pasta: " +
                                o.banco.string());

    std::optional<int> ano = anoDoCaminho(r.banco);
    if (ano && o.exercicio && *o.exercicio != *ano)
        throw base::ErroUsuario("O caminho " + r.banco.string() + " é do exercício " +
                                std::to_string(*ano) + ", mas --exercicio é " +
                                std::to_string(*o.exercicio) + ".");
    // The year in the path comes first, then the option, then 2024; when the first two are both
    // given they are equal by now.
    r.exercicio = ano.value_or(o.exercicio.value_or(2024));
    r.caminhoPadrao = ano.has_value();

    OpcoesRazao razao;
    razao.exercicio = r.exercicio;
    razao.lancamentos = o.lancamentos;
    razao.semente = o.semente;
    razao.multiEntidade = o.multiEntidade;
    razao.progresso = o.progresso;
    validar(razao);  // before anything is created

    fs::path pastaBanco = r.banco.parent_path();
    // In the usual layout the base is one level above the year's folder:
    // /dados/ARQ2024/VORA2024.FDB gives /dados. For another shape it is the database's own folder.
    fs::path pastaBase = r.caminhoPadrao ? pastaBanco.parent_path() : pastaBanco;
    r.voraIni = pastaBase / "VORA.INI";
    r.credenciais = pastaBase / kArquivoCredenciais;
    if (!r.caminhoPadrao) {
        std::string esperado = (pastaBase / ("ARQ" + std::to_string(r.exercicio)) /
                                ("VORA" + std::to_string(r.exercicio) + ".FDB"))
                                   .string();
        r.aviso = "O caminho não segue <pasta>/ARQ" + std::to_string(r.exercicio) + "/VORA" +
                  std::to_string(r.exercicio) + ".FDB: o VORA.INI foi gravado ao lado do banco, " +
                  "mas o programa procurará o banco em " + esperado + ".";
    }

    if (fs::exists(r.banco, ec)) {
        if (fs::is_directory(r.banco, ec))
            throw base::ErroUsuario(r.banco.string() + " é uma pasta.");
        // Refused here, before the long load. With --substituir the old file stays as it is until
        // the rename replaces it.
        if (!o.substituir)
            throw base::ErroUsuario("O arquivo " + r.banco.string() +
                                    " já existe. Use --substituir para recriá-lo.");
    }
    fs::create_directories(pastaBanco, ec);
    if (ec)
        throw base::ErroUsuario("Não foi possível criar a pasta " + pastaBanco.string() + ": " +
                                ec.message() + ".");

    // Built under a temporary name beside the target: renaming within a folder is atomic.
    std::string nomeTemporario = ".";
    nomeTemporario += r.banco.filename().string();
    nomeTemporario += ".construindo-";
    nomeTemporario += std::to_string(::getpid());
    fs::path temporario = pastaBanco / nomeTemporario;
    // Clears what an earlier run with the same process number may have left; finding nothing is
    // not an error.
    fs::remove(temporario, ec);
    const base::TemporarioRegistrado registro(temporario);
    std::string chave = novaChaveCifra();
    // The load must use the same key that gravarCredenciais saves at the end, or the saved key
    // would not match the data.
    razao.chaveCifra = chave;
    {
        // Declared outside the try so that the handler can close it, and inside this block so that
        // it is gone before the file is renamed.
        db::Conexao con;
        try {
            db::ParametrosConexao p;
            p.banco = temporario.string();
            // Synchronous writes would make the load wait on the disk for every page; they are
            // switched back on once the database is complete.
            p.escritaForcada = false;
            con = db::Conexao::criar(p);
            if (o.progresso) o.progresso("Esquema", 0);
            OpcoesEsquema esquema;
            esquema.multiEntidade = o.multiEntidade;
            esquema.logPorTriggers = o.logPorTriggers;
            // Left out for now; criarIndicesDoRazao builds them after preencherDemo has put the
            // rows in.
            esquema.indicesDoRazao = false;
            criarEsquema(con, esquema);
            r.resumo = preencherDemo(con, razao);
            if (o.progresso) o.progresso("Índices", 0);
            criarIndicesDoRazao(con);
            con.fechar();
            p.escritaForcada = true;
            // The file is closed and opened again with forced writes on, which must happen before
            // it takes its final name.
            con = db::Conexao(p);
            con.fechar();
        } catch (...) {
            // The connection lets go of the file before it is removed, and the first error is the
            // one passed on.
            con.fechar();
            fs::remove(temporario, ec);
            throw;
        }
    }
    fs::rename(temporario, r.banco, ec);
    if (ec) {
        // A second code for the clean-up, so that the message still gives the reason the rename
        // failed.
        std::error_code ec2;
        fs::remove(temporario, ec2);
        throw base::ErroUsuario("Não foi possível gravar o banco em " + r.banco.string() + ": " +
                                ec.message() + ".");
    }

    // From here on the new database is already in place: an error while writing the settings does
    // not undo it.
    gravarCredenciais(r.credenciais, chave);
    shell::ArquivoIni ini(r.voraIni);
    std::string base = pastaBase.string();
    // The program appends "ARQ" and the year directly to this value, so it must end in a slash:
    // /dados is stored as /dados/.
    if (base.empty() || base.back() != '/') base += '/';
    ini.gravar("VORA", "Caminho_Base_Dados", base);
    ini.gravar("VORA", "ano", std::to_string(r.exercicio));
    ini.gravar("VORA", "SO_Servidor", "LINUX");
    ini.gravar("VORA", "Servidor", "");

    r.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    return r;
}

}  // namespace ensino::demo
