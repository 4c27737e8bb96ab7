#include "render/gl_setup.h"

#include <string>
#include <vector>

#include <GL/glew.h>

#include "model/messages.h"
#include "render/gl_check.h"

// One directional light (light 0, direction in eye space) on the fixed-function
// material. The global ambient term is brightened sevenfold so that faces
// turned away from the light stay readable.
const char* const vertexShaderSource =
    "void main()\n"
    "{\n"
    "    vec3 normal = normalize(gl_NormalMatrix * gl_Normal);\n"
    "    vec3 lightDir = normalize(vec3(gl_LightSource[0].position));\n"
    "    float NdotL = max(dot(normal, lightDir), 0.0);\n"
    "    vec4 diffuse = gl_FrontMaterial.diffuse * gl_LightSource[0].diffuse;\n"
    "    vec4 ambient = gl_FrontMaterial.ambient * gl_LightSource[0].ambient;\n"
    "    vec4 globalAmbient = 7.0 * gl_LightModel.ambient * gl_FrontMaterial.ambient;\n"
    "    vec4 specular = vec4(0.0);\n"
    "    if (NdotL > 0.0) {\n"
    "        float NdotH = max(dot(normal, normalize(gl_LightSource[0].halfVector.xyz)), 0.0);\n"
    "        specular = gl_FrontMaterial.specular * gl_LightSource[0].specular *\n"
    "                   pow(NdotH, gl_FrontMaterial.shininess);\n"
    "    }\n"
    "    gl_FrontColor = clamp(gl_Color * (globalAmbient + NdotL * diffuse + ambient + specular),\n"
    "                          0.0, 1.0);\n"
    "    gl_Position = ftransform();\n"
    "}\n";

// Ramp-coloured surfaces: the colour is the value's colour and the light only
// shows relief, so a level face keeps exactly its ramp colour (and its
// legend colour) while faces turned towards or away from the light are
// brighter or darker by the ratio of their lighting to a level face's.
// The value's place on the ramp is interpolated across the face and looked
// up per pixel, so colours follow the value inside a face, not the corners.
// The light's ratio, 0.4 .. 2.5, travels in the primary colour (as ratio /
// 2.5, within the colour's 0..1): the shade model then makes the light flat
// per face or smooth, as key u sets it. A vertex without a normal (a node
// with no two valid neighbours at a right angle, the tip of a wet area's
// edge) is lit as a level face: the normal of length 0 gave such triangles
// the darkest light, grey on shallow water.
const char* const rampVertexShaderSource =
    "attribute float rampCoordinateIn;\n"
    "varying float rampCoordinate;\n"
    "void main()\n"
    "{\n"
    "    vec3 given = dot(gl_Normal, gl_Normal) > 0.0 ? gl_Normal : vec3(0.0, 0.0, 1.0);\n"
    "    vec3 normal = normalize(gl_NormalMatrix * given);\n"
    "    vec3 up = normalize(gl_NormalMatrix * vec3(0.0, 0.0, 1.0));\n"
    "    vec3 lightDir = normalize(vec3(gl_LightSource[0].position));\n"
    "    float lit = 0.4 + 0.6 * max(dot(normal, lightDir), 0.0);\n"
    "    float level = 0.4 + 0.6 * max(dot(up, lightDir), 0.0);\n"
    "    gl_FrontColor = vec4(vec3(lit / level / 2.5), 1.0);\n"
    "    rampCoordinate = rampCoordinateIn;\n"
    "    gl_Position = ftransform();\n"
    "}\n";

// Entry round(clamp(t, 0, 1) x 255) of the ramp, the colour rampColour gives
// the value, read at its texel's centre.
const char* const rampFragmentShaderSource =
    "uniform sampler1D ramp;\n"
    "varying float rampCoordinate;\n"
    "void main()\n"
    "{\n"
    "    float entry = floor(clamp(rampCoordinate, 0.0, 1.0) * 255.0 + 0.5);\n"
    "    vec3 colour = texture1D(ramp, (entry + 0.5) / 256.0).rgb;\n"
    "    gl_FragColor = vec4(clamp(colour * (gl_Color.r * 2.5), 0.0, 1.0), 1.0);\n"
    "}\n";

const char* const fragmentShaderSource = "void main() \t{\tgl_FragColor = gl_Color; \t}";

void initGLState(int windowWidth, int windowHeight) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glViewport(0, 0, windowWidth, windowHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    VEMO_GL_CHECK("initGLState");
}

// The source is handed over with its length: GL then reads no terminator.
static void handSource(GLuint shader, const std::string& source) {
    const GLchar* text = source.data();
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    VEMO_GL_CHECK("glShaderSource");
}

template <class LengthQuery, class LogQuery>
static void printInfoLog(GLuint object, LengthQuery queryLength, LogQuery queryLog) {
    GLint length = 0;
    queryLength(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return;
    std::vector<GLchar> log(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    queryLog(object, length, &written, log.data());
    VEMO_GL_CHECK("info log query");
    log.back() = '\0';  // whatever the driver wrote, the text ends in the buffer
    emitMessage(MessageKind::Note, "%s\n", log.data());
}

static unsigned int linkProgram(const std::string& vertexSource, const std::string& fragmentSource) {
    GLuint vertexShader = glCreateShader(GL_VERTEX_SHADER);
    GLuint fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    VEMO_GL_CHECK("glCreateShader");
    handSource(vertexShader, vertexSource);
    handSource(fragmentShader, fragmentSource);
    glCompileShader(vertexShader);
    glCompileShader(fragmentShader);
    VEMO_GL_CHECK("glCompileShader");
    printInfoLog(vertexShader, glGetShaderiv, glGetShaderInfoLog);
    printInfoLog(fragmentShader, glGetShaderiv, glGetShaderInfoLog);
    GLuint lightingProgram = glCreateProgram();
    glAttachShader(lightingProgram, vertexShader);
    glAttachShader(lightingProgram, fragmentShader);
    glBindAttribLocation(lightingProgram, kRampCoordinateAttribute, "rampCoordinateIn");
    glLinkProgram(lightingProgram);
    VEMO_GL_CHECK("glLinkProgram");
    printInfoLog(lightingProgram, glGetProgramiv, glGetProgramInfoLog);
    return lightingProgram;
}

unsigned int setupShaders() { return linkProgram(vertexShaderSource, fragmentShaderSource); }

unsigned int setupRampShaders() {
    const GLuint program = linkProgram(rampVertexShaderSource, rampFragmentShaderSource);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "ramp"), kRampTextureUnit);
    glUseProgram(0);
    VEMO_GL_CHECK("ramp uniform");
    return program;
}
