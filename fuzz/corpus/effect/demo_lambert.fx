// The effect every 3-D draw of the game goes through.
// Pass 0: lit models (position, normal, texture coordinate).
// Pass 1: the round-shadow plane (position, colour, texture coordinate), alpha-blended.
// Pass 2: collider outlines (position, colour), unlit.
#technique LambertShadingTec

#common
// Set per object by the program.
uniform mat4 g_matWorld;
uniform mat4 g_matWVP;
uniform mat4 g_matWVPT;        // WVP x texture bias; declared for effects that project textures

// Set per material.
uniform vec4 g_DiffuseColor = vec4(1.0, 1.0, 1.0, 1.0);
uniform vec4 g_emissionColor = vec4(0.0, 0.0, 0.0, 0.0);
uniform float g_fSpecularPower = 0.0;
uniform float g_fSpecularRange = 0.0;
uniform bool g_bTex = false;
uniform sampler2D g_Texture;   // texture unit 0

// Set per scene. The directional light is never set by the program: these are its values.
uniform float g_fAmbientLightPower = 0.3;
uniform bool g_bAmbientLightEnable = true;
uniform vec4 g_DiffusedLightDir = vec4(-0.4, -1.0, 0.6, 0.0);
uniform vec4 g_DiffusedLightColor = vec4(0.6, 0.6, 0.6, 1.0);
uniform bool g_bDiffusedLightEnable = true;

// Set per frame: the eye and up to four point lights.
uniform vec4 g_EyePos = vec4(0.0, 0.0, 0.0, 0.0);
uniform vec4 g_LightPos[4];
uniform vec4 g_lightColor[4];
uniform float g_attnDist[4];   // square of the attenuation distance
uniform float g_lightPower[4];
uniform int g_lightCount = 0;

vec3 SafeNormalize(vec3 v) {
  float len = length(v);
  return len > 1e-6 ? v / len : vec3(0.0);
}

#pass 0
#vertex
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec2 aTexCoord;
out vec3 vWorldPos;
out vec3 vWorldNormal;
out vec2 vTexCoord;

void main() {
  gl_Position = g_matWVP * vec4(aPosition, 1.0);
  vWorldPos = (g_matWorld * vec4(aPosition, 1.0)).xyz;
  vWorldNormal = (g_matWorld * vec4(aNormal, 0.0)).xyz;
  vTexCoord = aTexCoord;
}

#fragment
in vec3 vWorldPos;
in vec3 vWorldNormal;
in vec2 vTexCoord;
out vec4 fragColor;

// Adds one light of colour c arriving from the unit direction l.
void AddLight(vec3 n, vec3 e, vec3 l, vec3 c, inout vec3 diffuse, inout vec3 specular) {
  float lambert = max(dot(n, l), 0.0);
  diffuse += lambert * c;
  if (lambert > 0.0 && g_fSpecularPower > 0.0 && g_fSpecularRange > 0.0) {
    vec3 h = SafeNormalize(l + e);
    specular += pow(max(dot(n, h), 0.0), g_fSpecularPower) * g_fSpecularRange * c;
  }
}

void main() {
  vec3 n = SafeNormalize(vWorldNormal);
  vec3 e = SafeNormalize(g_EyePos.xyz - vWorldPos);
  vec4 base = g_DiffuseColor;
  if (g_bTex) base *= texture(g_Texture, vTexCoord);

  vec3 diffuse = vec3(0.0);
  vec3 specular = vec3(0.0);
  if (g_bAmbientLightEnable) diffuse += vec3(g_fAmbientLightPower);
  if (g_bDiffusedLightEnable) {
    AddLight(n, e, SafeNormalize(-g_DiffusedLightDir.xyz), g_DiffusedLightColor.rgb, diffuse, specular);
  }
  for (int i = 0; i < 4; ++i) {
    if (i >= g_lightCount) break;
    vec3 toLight = g_LightPos[i].xyz - vWorldPos;
    float d2 = dot(toLight, toLight);
    float attenuation = g_attnDist[i] > 0.0 ? clamp(1.0 - d2 / g_attnDist[i], 0.0, 1.0) : 0.0;
    vec3 c = g_lightColor[i].rgb * g_lightPower[i] * attenuation;
    AddLight(n, e, SafeNormalize(toLight), c, diffuse, specular);
  }
  fragColor = vec4(base.rgb * diffuse + specular + g_emissionColor.rgb, base.a);
}

#pass 1 blend=alpha zwrite=off cull=none
#vertex
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aTexCoord;
out vec4 vColor;
out vec2 vTexCoord;

void main() {
  gl_Position = g_matWVP * vec4(aPosition, 1.0);
  vColor = aColor;
  vTexCoord = aTexCoord;
}

#fragment
in vec4 vColor;
in vec2 vTexCoord;
out vec4 fragColor;

void main() {
  vec4 c = vColor * g_DiffuseColor;
  if (g_bTex) c *= texture(g_Texture, vTexCoord);
  fragColor = c;
}

#pass 2 blend=alpha
#vertex
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aColor;
out vec4 vColor;

void main() {
  gl_Position = g_matWVP * vec4(aPosition, 1.0);
  vColor = aColor;
}

#fragment
in vec4 vColor;
out vec4 fragColor;

void main() {
  fragColor = vColor;
}
