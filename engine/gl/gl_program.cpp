/*
 * Turns a pair of shader bodies into a linked GL program that works in either dialect.
 * strip_uniform_defaults() first rewrites the uniform declarations and collects their defaults;
 * build() then puts the preamble before each body, compiles both and links them. build() does not
 * apply the defaults itself: they are left in the declaration list for the caller. Compile and
 * link messages are appended to one log string.
 */
#include "engine/gl/gl_program.h"

#include <cstdio>
#include <cstdlib>
#include <regex>

#include "engine/gl/vertex_layout.h"

namespace eng {

std::string glsl_preamble(GlslDialect d) {
  std::string s = d == GlslDialect::ES_300
                      ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                        "precision highp sampler2D;\nprecision highp sampler2DShadow;\n"
                      : "#version 330 core\n";
  // These follow the version line, because GLSL wants #version before anything but comments and
  // white space.
  for (const attrib::Slot& a : attrib::ALL)
    s += "#define ATTR_" + std::string(a.name) + " " + std::to_string(a.slot) + "\n";
  return s;
}

static void parse_value(const std::string& text, UniformDecl& d) {
  // Either one number or a constructor such as vec4(1.0, 0.5, 0.2, 1.0).
  std::string s = text;
  auto open = s.find('(');
  // Cutting up to the bracket keeps the digit in a name such as vec4 from being read as the first
  // number.
  if (open != std::string::npos) s = s.substr(open + 1);
  int i = 0;
  const char* p = s.c_str();
  while (*p && i < 4) {
    char* end = nullptr;
    float v = std::strtof(p, &end);
    // Nothing numeric starts here, so one character such as a comma or space is skipped. "1.0,
    // 0.5" thus gives two values, and reading ends after four.
    if (end == p) {
      ++p;
      continue;
    }
    d.value[i++] = v;
    p = end;
  }
  // A word holds no number for the loop to find; false needs no case because the values start at
  // zero.
  if (text == "true") d.value[0] = 1;
  // vec4(x) fills every component.
  if (i == 1 && open != std::string::npos)
    for (int k = 1; k < 4; ++k) d.value[k] = d.value[0];
}

std::string strip_uniform_defaults(const std::string& source, std::vector<UniformDecl>& decls) {
  // Groups 1 and 2 are the type and name, 4 the array length and 6 the default's text. A
  // declaration with another type, or with several names, does not match and stays in the source
  // as written.
  static const std::regex decl(
      R"(uniform\s+(?:(?:lowp|mediump|highp)\s+)?(float|int|bool|vec2|vec3|vec4|sampler2D)\s+(\w+)\s*(\[\s*(\d+)\s*\])?\s*(=\s*([^;]*))?;)");
  std::string out;
  auto begin = std::sregex_iterator(source.begin(), source.end(), decl);
  size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    const auto& m = *it;
    UniformDecl d;
    d.type = m[1].str();
    d.name = m[2].str();
    if (m[4].matched) d.array_size = std::atoi(m[4].str().c_str());
    if (m[6].matched) parse_value(m[6].str(), d);
    decls.push_back(d);
    // Copies the text between matches unchanged, then writes the declaration anew without its
    // precision qualifier or default. "uniform highp float gloss = 0.5;" becomes "uniform float
    // gloss;", with 0.5 kept in the declaration.
    out += source.substr(last, m.position(0) - last);
    out += "uniform ";
    out += d.type;
    out += ' ';
    out += d.name;
    if (d.array_size) {
      out += '[';
      out += std::to_string(d.array_size);
      out += ']';
    }
    out += ';';
    last = m.position(0) + m.length(0);
  }
  out += source.substr(last);
  return out;
}

// The info log of a shader or program, read through the matching pair of GL calls.
template <class GetIv, class GetLog>
static std::string info_log(GLuint id, GetIv get_iv, GetLog get_log) {
  GLint len = 0;
  get_iv(id, GL_INFO_LOG_LENGTH, &len);
  std::string msg(size_t(len > 0 ? len : 1), '\0');
  get_log(id, len, nullptr, msg.data());
  // GL's length counts the terminating zero, so going through c_str() drops it from the returned
  // string.
  return msg.c_str();
}

static GLuint compile(GLenum stage, const std::string& src, std::string& log) {
  GLuint s = glCreateShader(stage);
  const char* text = src.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    log += (stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") +
           info_log(s, glGetShaderiv, glGetShaderInfoLog);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

bool GlProgram::build(const std::string& vertex_body, const std::string& fragment_body,
                      GlslDialect d, std::string& log) {
  std::string pre = glsl_preamble(d);
  GLuint vs = compile(GL_VERTEX_SHADER, pre + vertex_body, log);
  // Compiled even when the vertex stage failed, so that one attempt reports the errors of both.
  GLuint fs = compile(GL_FRAGMENT_SHADER, pre + fragment_body, log);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return false;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // An attached shader is only marked for deletion here and goes when the program does, so both
  // link outcomes need no further cleanup of the stages.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    log += "link: " + info_log(p, glGetProgramiv, glGetProgramInfoLog);
    glDeleteProgram(p);
    return false;
  }
  id_ = p;
  return true;
}

GLint GlProgram::location(const std::string& name) {
  auto it = locations_.find(name);
  if (it != locations_.end()) return it->second;
  GLint loc = glGetUniformLocation(id_, name.c_str());
  // A name the program does not use is stored too, as -1, which saves asking again; glUniform
  // calls ignore that location.
  locations_[name] = loc;
  return loc;
}

std::string check_shader_compiles(const std::string& vertex, const std::string& fragment,
                                  GlslDialect dialect) {
  std::vector<UniformDecl> decls;
  GlProgram p;
  std::string log;
  if (p.build(strip_uniform_defaults(vertex, decls), strip_uniform_defaults(fragment, decls),
              dialect, log))
    return {};
  // A driver may fail with an empty log, and an empty result would read as success.
  return log.empty() ? "failed" : log;
}

}  // namespace eng
