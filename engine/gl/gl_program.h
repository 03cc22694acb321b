#pragma once
// Compiling GLSL programs from one source per stage in either dialect (desktop 3.30 core or
// ES 3.00), with uniform defaults written in the source as `uniform float gloss = 0.5;`, which
// ES does not allow: they are cut out of the text and set after linking instead. Every source gets
// the dialect's preamble first: the version line, precisions and the vertex attribute slots.
#include <epoxy/gl.h>

#include <map>
#include <string>
#include <vector>

#include "engine/gl/gl_context.h"

namespace eng {

// A uniform declared in a source with its type and default value (zero when none is written).
struct UniformDecl {
  std::string name;
  std::string type;  // float, int, bool, vec2, vec3, vec4
  int array_size = 0;
  float value[4] = {0, 0, 0, 0};
};

// Removes initialisers from uniform declarations and lists every uniform declared.
std::string strip_uniform_defaults(const std::string& source, std::vector<UniformDecl>& decls);

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // Compiles and links; on failure `log` holds the compiler's messages and id() is 0.
  bool build(const std::string& vertex_body, const std::string& fragment_body, GlslDialect d,
             std::string& log);
  GLuint id() const { return id_; }
  GLint location(const std::string& name);
  void use() const { glUseProgram(id_); }

 private:
  GLuint id_ = 0;
  std::map<std::string, GLint> locations_;
};

std::string glsl_preamble(GlslDialect d);

// Compiles one shader source in the given dialect (for tests): empty string when it compiled,
// else the compiler's log. Needs a current GL context.
std::string check_shader_compiles(const std::string& vertex, const std::string& fragment,
                                  GlslDialect dialect);

}  // namespace eng
